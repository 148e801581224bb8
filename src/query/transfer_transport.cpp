/*
 * Carries a zone transfer over one connection, TCP or TLS, and hands back one message of the
 * answer per exchange. The flag sent_ steers both classes: while it is false an exchange sends the
 * request behind a 2-byte length, and once it is true an exchange goes straight to reading the
 * next length and body. Each message is checked against the request, so the caller passes the same
 * one every time. The TCP class connects its own socket, while the TLS class works on the channel
 * its base provides.
 */
#include "query/transfer_transport.h"

#include <sys/socket.h>

#include <cstring>

#include "net/socket_connect.h"
#include "net/socket_io.h"
#include "query/tcp_transport.h"
#include "wire/reply_match.h"

namespace vexor {

namespace {

// Puts the length, high byte first, ahead of the query in one buffer: a query of 300 bytes becomes
// 1, 44 and the query, 302 bytes in all. Two bytes hold no more than 65535, so both callers check
// the size first.
std::vector<uint8_t> Framed(std::span<const uint8_t> query) {
    std::vector<uint8_t> framed(2 + query.size());
    framed[0] = static_cast<uint8_t>(query.size() >> 8);
    framed[1] = static_cast<uint8_t>(query.size());
    std::memcpy(framed.data() + 2, query.data(), query.size());
    return framed;
}

// How a read that ended early ended: stopped, closed (before a message began: the transfer was
// cut once it had begun; inside one: ClosedEarly), or failed.
ExchangeFailure ReadFailure(const IoResult& io, bool beforeLength, bool continuing) {
    if (io.end == IoEnd::Stopped) return ExchangeFailure::Stopped;
    if (io.end == IoEnd::Closed) {
        if (!beforeLength) return ExchangeFailure::ClosedEarly;
        return continuing ? ExchangeFailure::TransferCut : ExchangeFailure::ClosedBeforeLength;
    }
    return ExchangeFailure::ReceiveFailed;
}

}  // namespace

TcpTransferTransport::TcpTransferTransport(const SocketAddress& server)
    : SocketTransport(TransportKind::Tcp, server, SOCK_STREAM) {}

ExchangeResult TcpTransferTransport::Open() {
    // Once the request has gone, the connected socket has to stay, as the rest of the answer
    // arrives on it.
    if (sent_) return NewResult();
    return SocketTransport::Open();
}

ExchangeResult TcpTransferTransport::Exchange(std::span<const uint8_t> query, const StopSignal& stop) {
    constexpr WhenBoth kStopFirst = WhenBoth::Stopped;
    ExchangeResult r = NewResult();
    StartClock();
    // Taken before sent_ changes below, so that a close ahead of the very first reply gives
    // ClosedBeforeLength and not TransferCut.
    const bool continuing = sent_;
    if (!sent_) {
        if (query.size() > kMaxTcpReply) return Failed(std::move(r), ExchangeFailure::QueryTooLong);
        bool stopped = false;
        const int error = ConnectStream(socket(), Server(), stop, stopped);
        if (stopped) return Failed(std::move(r), ExchangeFailure::Stopped);
        if (error != 0) return Failed(std::move(r), ExchangeFailure::ConnectFailed, error);
        const IoResult sent = SendAll(socket(), Framed(query), stop, kStopFirst);
        if (sent.end == IoEnd::Stopped) return Failed(std::move(r), ExchangeFailure::Stopped);
        if (sent.end != IoEnd::Done) return Failed(std::move(r), ExchangeFailure::SendFailed, sent.error);
        r.bytesSent = query.size();
        // Set only once the whole request is out, since from then on exchanges skip connecting and
        // sending.
        sent_ = true;
    }
    uint8_t prefix[2];
    const IoResult length = ReceiveExactly(socket(), prefix, stop, kStopFirst);
    if (length.end != IoEnd::Done)
        return Failed(std::move(r), ReadFailure(length, true, continuing), length.end == IoEnd::Failed ? length.error : 0);
    // High byte first: 1 and 44 give 1 << 8 | 44 = 300.
    r.bytesExpected = static_cast<size_t>(prefix[0]) << 8 | prefix[1];
    if (r.bytesExpected == 0) return Failed(std::move(r), ExchangeFailure::EmptyReply);
    std::vector<uint8_t> reply(r.bytesExpected);
    const IoResult body = ReceiveExactly(socket(), reply, stop, kStopFirst);
    const uint32_t milliseconds = Elapsed();
    // Stored before the end is checked, so a body cut short still reports its byte count.
    r.bytesReceived = body.bytes;
    if (body.end != IoEnd::Done)
        return Failed(std::move(r), ReadFailure(body, false, continuing), body.end == IoEnd::Failed ? body.error : 0);
    if (!ReplyAnswersQuery(query, reply)) return Failed(std::move(r), ExchangeFailure::NotAnAnswer);
    return Received(std::move(r), std::move(reply), milliseconds);
}

TlsTransferTransport::TlsTransferTransport(std::vector<SocketAddress> addresses, TlsPeer peer)
    : EncryptedTransport(TransportKind::Tls, std::move(addresses), std::move(peer), "dot") {}

ExchangeResult TlsTransferTransport::SetUpConnection(ExchangeResult r) {
    // A connection made again after the request went: the one the answer came on is gone.
    if (sent_) r.failure = ExchangeFailure::TransferCut;
    return r;
}

ExchangeResult TlsTransferTransport::Converse(ExchangeResult r, std::span<const uint8_t> query, const StopSignal& stop) {
    // Moves r out, so r must not be used after a call. The error text is added only for Failed; a
    // stop or a close is told by the failure value alone.
    auto failed = [&](const IoResult& io, ExchangeFailure failure) {
        r.failure = failure;
        if (io.end == IoEnd::Failed) r.errorText = channel().ErrorText(io.error);
        return std::move(r);
    };
    const bool continuing = sent_;
    if (!sent_) {
        if (query.size() > kMaxTcpReply) {
            r.failure = ExchangeFailure::QueryTooLong;
            return r;
        }
        const IoResult sent = channel().SendAll(Framed(query), stop);
        if (sent.end != IoEnd::Done)
            return failed(sent, sent.end == IoEnd::Stopped ? ExchangeFailure::Stopped : ExchangeFailure::SendFailed);
        r.bytesSent = query.size();
        // SetUpConnection reads this too: from here on, a connection set up again means
        // TransferCut.
        sent_ = true;
    }
    uint8_t prefix[2];
    const IoResult length = channel().ReceiveExactly(prefix, stop);
    if (length.end != IoEnd::Done) return failed(length, ReadFailure(length, true, continuing));
    r.bytesExpected = static_cast<size_t>(prefix[0]) << 8 | prefix[1];
    if (r.bytesExpected == 0) {
        r.failure = ExchangeFailure::EmptyReply;
        return r;
    }
    std::vector<uint8_t> reply(r.bytesExpected);
    const IoResult body = channel().ReceiveExactly(reply, stop);
    r.bytesReceived = body.bytes;
    if (body.end != IoEnd::Done) return failed(body, ReadFailure(body, false, continuing));
    if (!ReplyAnswersQuery(query, reply)) {
        r.failure = ExchangeFailure::NotAnAnswer;
        return r;
    }
    r.reply = std::move(reply);
    return r;
}

}  // namespace vexor
