/*
 * Carries queries over a TLS connection that is kept between exchanges. Open only makes a socket;
 * the first Exchange connects it, does the handshake and lets SetUpConnection finish before
 * Converse sends the query, and later ones start at Converse. A failed exchange closes the
 * connection, so the next begins anew. The socket, the channel and connected_ describe one
 * connection and are reset together by CloseConnection.
 */
#include "query/encrypted_transport.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

#include "net/monotonic_clock.h"
#include "net/socket_connect.h"

namespace vexor {

namespace {

ExchangeResult Ended(ExchangeResult r, ExchangeFailure failure, std::string text = {}) {
    r.failure = failure;
    r.errorText = std::move(text);
    return r;
}

// A failure that a server's closing of an idle connection explains: nothing of the reply came.
bool ClosedWhileIdle(const ExchangeResult& r) {
    // With even one byte received, or after any other failure, such as a refused certificate, no
    // second attempt is made.
    switch (r.failure) {
        case ExchangeFailure::SendFailed:
        case ExchangeFailure::ReceiveFailed:
        case ExchangeFailure::ClosedBeforeLength:
        case ExchangeFailure::ConnectionClosed: return r.bytesReceived == 0;
        default: return false;
    }
}

}  // namespace

// Needs at least one address: at(0) throws std::out_of_range on an empty list. The base is
// initialised first, so it reads the list before the move.
EncryptedTransport::EncryptedTransport(TransportKind kind, std::vector<SocketAddress> addresses, TlsPeer peer,
                                       std::string_view alpn)
    : Transport(kind, addresses.at(0)), addresses_(std::move(addresses)), peer_(std::move(peer)), alpn_(alpn) {}

EncryptedTransport::~EncryptedTransport() { CloseConnection(); }

ExchangeResult EncryptedTransport::Open() {
    ExchangeResult r = NewResult();
    // Does nothing when a socket is there already, so calling it before each exchange keeps the
    // connection.
    if (connected_ || socket_.Valid()) return r;
    SetServer(addresses_.front());
    socket_ = Socket::Open(Server().Family(), SOCK_STREAM);
    if (!socket_.Valid()) return Ended(std::move(r), ExchangeFailure::SocketFailed, SystemErrorText(errno));
    return r;
}

// Leaves a half-made connection as it is on failure; Exchange closes it.
ExchangeResult EncryptedTransport::Connect(ExchangeResult r, const StopSignal& stop) {
    if (!peer_.trust || !peer_.trust->Load()) {
        r.subject = peer_.trust ? peer_.trust->CaFile() : std::string();
        return Ended(std::move(r), ExchangeFailure::TrustFailed, peer_.trust ? peer_.trust->Problem() : "none given");
    }
    // Each address in turn until one takes the connection; the last one's refusal is the row's.
    for (size_t i = 0; i < addresses_.size(); ++i) {
        // The first address uses the socket Open made, if it is still there; a second attempt
        // comes here without one.
        if (i > 0 || !socket_.Valid()) {
            SetServer(addresses_[i]);
            socket_ = Socket::Open(Server().Family(), SOCK_STREAM);
            if (!socket_.Valid()) return Ended(NewResult(), ExchangeFailure::SocketFailed, SystemErrorText(errno));
        }
        // The handshake's last flight and the first query go as separate small writes: without
        // this, the second would wait for the server's delayed acknowledgement of the first.
        const int on = 1;
        setsockopt(socket_.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        bool stopped = false;
        const int error = ConnectStream(socket_, Server(), stop, stopped);
        if (stopped) return Ended(NewResult(), ExchangeFailure::Stopped);
        if (error == 0) break;
        if (i + 1 == addresses_.size()) return Ended(NewResult(), ExchangeFailure::ConnectFailed, SystemErrorText(error));
        socket_.Close();
    }
    // The loop may have moved to another address, so the result is made afresh for the server that
    // took the connection.
    r = NewResult();

    std::string problem;
    if (!channel_.Start(socket_, peer_.trust->Credentials(), peer_.name, alpn_, problem))
        return Ended(std::move(r), ExchangeFailure::HandshakeFailed, problem);
    const TlsHandshakeResult hs = channel_.Handshake(stop);
    switch (hs.end) {
        case TlsHandshakeEnd::Done: break;
        case TlsHandshakeEnd::Stopped: return Ended(std::move(r), ExchangeFailure::Stopped);
        case TlsHandshakeEnd::Closed: return Ended(std::move(r), ExchangeFailure::HandshakeClosed, hs.text);
        case TlsHandshakeEnd::Failed: return Ended(std::move(r), ExchangeFailure::HandshakeFailed, hs.text);
        case TlsHandshakeEnd::Rejected:
            r.certificateProblem = hs.problem;
            r.subject = peer_.name;
            return Ended(std::move(r), ExchangeFailure::CertificateRejected, hs.text);
    }
    // Set before the set-up, so a failure there still goes through Closing when the connection is
    // closed.
    connected_ = true;
    return SetUpConnection(std::move(r));
}

ExchangeResult EncryptedTransport::Exchange(std::span<const uint8_t> query, const StopSignal& stop) {
    const uint32_t start = MonotonicMilliseconds();
    const uint64_t startMicroseconds = MonotonicMicroseconds();
    ExchangeResult r;
    // A reused connection may have been closed by the server while idle: then once more anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Noted before connecting: a connection made in this attempt was never idle, so its
        // failure isn't retried.
        const bool reused = connected_;
        r = NewResult();
        if (!connected_) r = Connect(std::move(r), stop);
        if (r.Answered()) r = Converse(std::move(r), query, stop);
        if (r.Answered()) break;
        CloseConnection();
        if (!reused || !ClosedWhileIdle(r)) break;
    }
    // Counts from the start of the call, so a second attempt, connecting and the handshake are all
    // included.
    r.milliseconds = MonotonicMilliseconds() - start;
    r.microseconds = MonotonicMicroseconds() - startMicroseconds;
    return r;
}

void EncryptedTransport::CloseConnection() {
    // Closing comes first, before the channel and the socket are closed under it.
    if (connected_) Closing();
    channel_.Close();
    socket_.Close();
    connected_ = false;
}

}  // namespace vexor
