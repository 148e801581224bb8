#include "net/tls_channel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "net/socket_wait.h"

namespace vexor {

namespace {

// Whether the name is an address, which is checked against the certificate's IP addresses and
// never sent as SNI (RFC 6066 allows only host names there).
bool IsAddress(const std::string& name) {
    unsigned char buffer[sizeof(in6_addr)];
    const std::string address = name.substr(0, name.find('%'));
    return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, address.c_str(), buffer) == 1;
}

// The first reason in CertificateProblem's order among the verification status bits.
CertificateProblem ProblemOf(unsigned status) {
    if (status & GNUTLS_CERT_REVOKED) return CertificateProblem::Revoked;
    if (status & (GNUTLS_CERT_SIGNER_NOT_FOUND | GNUTLS_CERT_SIGNER_NOT_CA | GNUTLS_CERT_SIGNER_CONSTRAINTS_FAILURE))
        return CertificateProblem::NotTrusted;
    if (status & GNUTLS_CERT_EXPIRED) return CertificateProblem::Expired;
    if (status & GNUTLS_CERT_NOT_ACTIVATED) return CertificateProblem::NotYetValid;
    if (status & GNUTLS_CERT_INSECURE_ALGORITHM) return CertificateProblem::InsecureAlgorithm;
    if (status & GNUTLS_CERT_UNEXPECTED_OWNER) return CertificateProblem::NameMismatch;
    return CertificateProblem::Other;
}

bool IsAgain(ssize_t rc) { return rc == GNUTLS_E_AGAIN || rc == GNUTLS_E_INTERRUPTED; }

bool IsClosedError(int error) { return error == ECONNRESET || error == EPIPE; }

}  // namespace

TlsChannel::~TlsChannel() { Close(); }

ssize_t TlsChannel::Push(gnutls_transport_ptr_t self, const void* data, size_t size) {
    auto* channel = static_cast<TlsChannel*>(self);
    // MSG_NOSIGNAL: a server that has gone gives an error, not a SIGPIPE for the whole process.
    const ssize_t n = send(channel->socket_->fd(), data, size, MSG_NOSIGNAL);
    if (n < 0) {
        channel->lastSystemError_ = errno;
        gnutls_transport_set_errno(channel->session_, errno);
    }
    return n;
}

ssize_t TlsChannel::Pull(gnutls_transport_ptr_t self, void* data, size_t size) {
    auto* channel = static_cast<TlsChannel*>(self);
    const ssize_t n = recv(channel->socket_->fd(), data, size, 0);
    if (n == 0) channel->peerClosed_ = true;
    if (n < 0) {
        channel->lastSystemError_ = errno;
        gnutls_transport_set_errno(channel->session_, errno);
    }
    return n;
}

bool TlsChannel::Start(const Socket& socket, gnutls_certificate_credentials_t credentials, const std::string& name,
                       std::string_view alpn, std::string& error) {
    Close();
    socket_ = &socket;
    lastSystemError_ = 0;
    peerClosed_ = false;
    established_ = false;
    // No session tickets asked for: a session is never resumed (a query's messages share one
    // connection).
    int rc = gnutls_init(&session_, GNUTLS_CLIENT | GNUTLS_NONBLOCK | GNUTLS_NO_SIGNAL | GNUTLS_NO_TICKETS);
    if (rc < 0) {
        session_ = nullptr;
        error = gnutls_strerror(rc);
        return false;
    }
    // Kept for the session: the library checks against this text during the handshake.
    checkedName_ = name;
    std::string& checked = checkedName_;
    if (!checked.empty() && checked.back() == '.') checked.pop_back();
    // A link-local address's zone is this machine's, not the certificate's.
    if (IsAddress(checked)) checked = checked.substr(0, checked.find('%'));
    rc = gnutls_set_default_priority(session_);
    if (rc >= 0) rc = gnutls_credentials_set(session_, GNUTLS_CRD_CERTIFICATE, credentials);
    if (rc >= 0 && !IsAddress(checked)) rc = gnutls_server_name_set(session_, GNUTLS_NAME_DNS, checked.data(), checked.size());
    if (rc >= 0 && !alpn.empty()) {
        const gnutls_datum_t protocol{reinterpret_cast<unsigned char*>(const_cast<char*>(alpn.data())),
                                      static_cast<unsigned>(alpn.size())};
        rc = gnutls_alpn_set_protocols(session_, &protocol, 1, 0);
    }
    if (rc < 0) {
        error = gnutls_strerror(rc);
        Close();
        return false;
    }
    // The handshake checks the chain against the trusted certificates and the name (an address
    // against the certificate's IP addresses) and fails before any application data.
    gnutls_session_set_verify_cert(session_, checked.c_str(), 0);
    gnutls_transport_set_ptr(session_, this);
    gnutls_transport_set_push_function(session_, &TlsChannel::Push);
    gnutls_transport_set_pull_function(session_, &TlsChannel::Pull);
    return true;
}

IoEnd TlsChannel::WaitForSession(const StopSignal& stop) {
    const short events = gnutls_record_get_direction(session_) == 1 ? POLLOUT : POLLIN;
    if (events == POLLIN) {
        // Acknowledge what comes at once: a server that sends its session tickets and then the
        // answer as two writes would otherwise hold the answer until our delayed acknowledgement
        // of the tickets (40 ms). The system turns this off again by itself, so it is set anew.
        const int on = 1;
        setsockopt(socket_->fd(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
    switch (WaitForSocket(*socket_, events, stop, WhenBoth::Stopped)) {
        case SocketWait::Ready: return IoEnd::Done;
        case SocketWait::Stopped: return IoEnd::Stopped;
        case SocketWait::Failed: break;
    }
    lastSystemError_ = errno;
    return IoEnd::Failed;
}

TlsHandshakeResult TlsChannel::Handshake(const StopSignal& stop) {
    TlsHandshakeResult result;
    while (true) {
        const int rc = gnutls_handshake(session_);
        if (rc == 0) {
            established_ = true;
            return result;
        }
        if (IsAgain(rc)) {
            const IoEnd waited = WaitForSession(stop);
            if (waited == IoEnd::Done) continue;
            result.end = waited == IoEnd::Stopped ? TlsHandshakeEnd::Stopped : TlsHandshakeEnd::Failed;
            if (waited == IoEnd::Failed) result.text = SystemErrorText(lastSystemError_);
            return result;
        }
        if (!gnutls_error_is_fatal(rc)) continue;  // a warning alert
        if (rc == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR) {
            const unsigned status = gnutls_session_get_verify_cert_status(session_);
            result.end = TlsHandshakeEnd::Rejected;
            result.problem = ProblemOf(status);
            gnutls_datum_t text{};
            if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) == 0) {
                result.text.assign(reinterpret_cast<const char*>(text.data), text.size);
                gnutls_free(text.data);
            }
            return result;
        }
        const bool socketClosed =
            (rc == GNUTLS_E_PULL_ERROR || rc == GNUTLS_E_PUSH_ERROR) && IsClosedError(lastSystemError_);
        if (rc == GNUTLS_E_PREMATURE_TERMINATION || peerClosed_ || socketClosed) {
            result.end = TlsHandshakeEnd::Closed;
            if (socketClosed) result.text = SystemErrorText(lastSystemError_);
            return result;
        }
        result.end = TlsHandshakeEnd::Failed;
        result.text = ErrorText(rc);
        if (rc == GNUTLS_E_FATAL_ALERT_RECEIVED) {
            const char* alert = gnutls_alert_get_name(gnutls_alert_get(session_));
            if (alert != nullptr) result.text += std::string(": ") + alert;
        }
        return result;
    }
}

IoResult TlsChannel::SendAll(std::span<const uint8_t> data, const StopSignal& stop) {
    size_t sent = 0;
    while (sent < data.size()) {
        // After GNUTLS_E_AGAIN the same bytes are offered again, as the library asks.
        const ssize_t n = gnutls_record_send(session_, data.data() + sent, data.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (IsAgain(n)) {
            const IoEnd waited = WaitForSession(stop);
            if (waited == IoEnd::Done) continue;
            return {waited, sent, waited == IoEnd::Failed ? GNUTLS_E_PUSH_ERROR : 0};
        }
        return {IoEnd::Failed, sent, static_cast<int>(n)};
    }
    return {IoEnd::Done, sent, 0};
}

IoResult TlsChannel::Receive(std::span<uint8_t> data, bool exactly, const StopSignal& stop) {
    size_t received = 0;
    while (received < data.size()) {
        const ssize_t n = gnutls_record_recv(session_, data.data() + received, data.size() - received);
        if (n > 0) {
            received += static_cast<size_t>(n);
            if (!exactly) break;
            continue;
        }
        if (n == 0 || n == GNUTLS_E_PREMATURE_TERMINATION) return {IoEnd::Closed, received, 0};
        if (IsAgain(n)) {
            const IoEnd waited = WaitForSession(stop);
            if (waited == IoEnd::Done) continue;
            return {waited, received, waited == IoEnd::Failed ? GNUTLS_E_PULL_ERROR : 0};
        }
        if (!gnutls_error_is_fatal(static_cast<int>(n))) continue;  // a warning alert, a refused renegotiation
        return {IoEnd::Failed, received, static_cast<int>(n)};
    }
    return {IoEnd::Done, received, 0};
}

IoResult TlsChannel::ReceiveExactly(std::span<uint8_t> data, const StopSignal& stop) { return Receive(data, true, stop); }

IoResult TlsChannel::ReceiveSome(std::span<uint8_t> data, const StopSignal& stop) { return Receive(data, false, stop); }

std::string TlsChannel::NegotiatedProtocol() const {
    gnutls_datum_t protocol{};
    if (session_ == nullptr || gnutls_alpn_get_selected_protocol(session_, &protocol) != 0) return {};
    return std::string(reinterpret_cast<const char*>(protocol.data), protocol.size);
}

std::string TlsChannel::ErrorText(int error) const {
    if ((error == GNUTLS_E_PUSH_ERROR || error == GNUTLS_E_PULL_ERROR) && lastSystemError_ != 0)
        return SystemErrorText(lastSystemError_);
    return gnutls_strerror(error);
}

void TlsChannel::Close() {
    if (session_ == nullptr) return;
    // One try at a close_notify; a full socket or a gone server just means the server will not
    // hear it.
    if (established_) gnutls_bye(session_, GNUTLS_SHUT_WR);
    gnutls_deinit(session_);
    session_ = nullptr;
    socket_ = nullptr;
    established_ = false;
}

}  // namespace vexor
