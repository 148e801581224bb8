#include "query/tcp_transport.h"

#include <sys/socket.h>

#include <cstring>
#include <vector>

#include "net/socket_connect.h"
#include "net/socket_io.h"
#include "wire/reply_match.h"

namespace vexor {

// Stop wins every wait here: unlike a datagram, a stream's bytes are only part of a reply.
constexpr WhenBoth kStopFirst = WhenBoth::Stopped;

TcpTransport::TcpTransport(const SocketAddress& server) : SocketTransport(TransportKind::Tcp, server, SOCK_STREAM) {}

ExchangeResult TcpTransport::Exchange(std::span<const uint8_t> query, const StopSignal& stop) {
    ExchangeResult r = NewResult();
    StartClock();
    if (query.size() > kMaxTcpReply) return Failed(std::move(r), ExchangeFailure::QueryTooLong);
    // A read that ended early: stopped, closed by the server (`closed`), or failed.
    auto readFailed = [&](const IoResult& io, ExchangeFailure closed) {
        if (io.end == IoEnd::Stopped) return Failed(std::move(r), ExchangeFailure::Stopped);
        if (io.end == IoEnd::Closed) return Failed(std::move(r), closed);
        return Failed(std::move(r), ExchangeFailure::ReceiveFailed, io.error);
    };

    bool stopped = false;
    const int error = ConnectStream(socket(), Server(), stop, stopped);
    if (stopped) return Failed(std::move(r), ExchangeFailure::Stopped);
    if (error != 0) return Failed(std::move(r), ExchangeFailure::ConnectFailed, error);

    // The prefix and the message in one send, so they leave in one segment.
    std::vector<uint8_t> framed(2 + query.size());
    framed[0] = static_cast<uint8_t>(query.size() >> 8);
    framed[1] = static_cast<uint8_t>(query.size());
    std::memcpy(framed.data() + 2, query.data(), query.size());
    const IoResult sent = SendAll(socket(), framed, stop, kStopFirst);
    if (sent.end == IoEnd::Stopped) return Failed(std::move(r), ExchangeFailure::Stopped);
    if (sent.end != IoEnd::Done) return Failed(std::move(r), ExchangeFailure::SendFailed, sent.error);
    r.bytesSent = query.size();

    uint8_t prefix[2];
    const IoResult length = ReceiveExactly(socket(), prefix, stop, kStopFirst);
    if (length.end != IoEnd::Done) return readFailed(length, ExchangeFailure::ClosedBeforeLength);
    r.bytesExpected = static_cast<size_t>(prefix[0]) << 8 | prefix[1];
    if (r.bytesExpected == 0) return Failed(std::move(r), ExchangeFailure::EmptyReply);

    std::vector<uint8_t> reply(r.bytesExpected);
    const IoResult body = ReceiveExactly(socket(), reply, stop, kStopFirst);
    const uint32_t milliseconds = Elapsed();
    r.bytesReceived = body.bytes;
    if (body.end != IoEnd::Done) return readFailed(body, ExchangeFailure::ClosedEarly);
    if (!ReplyAnswersQuery(query, reply)) return Failed(std::move(r), ExchangeFailure::NotAnAnswer);
    return Answered(std::move(r), std::move(reply), milliseconds);
}

}  // namespace vexor
