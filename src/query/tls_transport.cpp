#include "query/tls_transport.h"

#include <cstring>
#include <vector>

#include "query/tcp_transport.h"
#include "wire/reply_match.h"

namespace vexor {

TlsTransport::TlsTransport(std::vector<SocketAddress> addresses, TlsPeer peer)
    : EncryptedTransport(TransportKind::Tls, std::move(addresses), std::move(peer), {}) {}

ExchangeResult TlsTransport::Converse(ExchangeResult r, std::span<const uint8_t> query, const StopSignal& stop) {
    // A read that ended early: stopped, closed by the server (`closed`), or failed.
    auto readFailed = [&](const IoResult& io, ExchangeFailure closed) {
        r.failure = io.end == IoEnd::Stopped ? ExchangeFailure::Stopped
                    : io.end == IoEnd::Closed ? closed
                                              : ExchangeFailure::ReceiveFailed;
        if (io.end == IoEnd::Failed) r.errorText = channel().ErrorText(io.error);
        return std::move(r);
    };
    if (query.size() > kMaxTcpReply) {
        r.failure = ExchangeFailure::QueryTooLong;
        return r;
    }
    // The prefix and the message in one record.
    std::vector<uint8_t> framed(2 + query.size());
    framed[0] = static_cast<uint8_t>(query.size() >> 8);
    framed[1] = static_cast<uint8_t>(query.size());
    std::memcpy(framed.data() + 2, query.data(), query.size());
    const IoResult sent = channel().SendAll(framed, stop);
    if (sent.end != IoEnd::Done) {
        r.failure = sent.end == IoEnd::Stopped ? ExchangeFailure::Stopped : ExchangeFailure::SendFailed;
        if (sent.end == IoEnd::Failed) r.errorText = channel().ErrorText(sent.error);
        return r;
    }
    r.bytesSent = query.size();

    uint8_t prefix[2];
    const IoResult length = channel().ReceiveExactly(prefix, stop);
    if (length.end != IoEnd::Done) return readFailed(length, ExchangeFailure::ClosedBeforeLength);
    r.bytesExpected = static_cast<size_t>(prefix[0]) << 8 | prefix[1];
    if (r.bytesExpected == 0) {
        r.failure = ExchangeFailure::EmptyReply;
        return r;
    }
    std::vector<uint8_t> reply(r.bytesExpected);
    const IoResult body = channel().ReceiveExactly(reply, stop);
    r.bytesReceived = body.bytes;
    if (body.end != IoEnd::Done) return readFailed(body, ExchangeFailure::ClosedEarly);
    if (!ReplyAnswersQuery(query, reply)) {
        r.failure = ExchangeFailure::NotAnAnswer;
        return r;
    }
    r.reply = std::move(reply);
    return r;
}

}  // namespace vexor
