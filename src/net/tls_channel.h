#pragma once
#include <gnutls/gnutls.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "net/certificate_problem.h"
#include "net/socket.h"
#include "net/socket_io.h"
#include "net/stop_signal.h"

namespace vexor {

enum class TlsHandshakeEnd {
    Done,      // the certificate was checked and the session is ready
    Stopped,   // the stop was given first
    Closed,    // the server closed (or reset) the connection during the handshake
    Rejected,  // the server's certificate failed the check: nothing was sent
    Failed,    // any other TLS failure (`text`)
};

struct TlsHandshakeResult {
    TlsHandshakeEnd end = TlsHandshakeEnd::Done;
    CertificateProblem problem = CertificateProblem::None;  // for Rejected
    std::string text;                                       // the library's or the system's words
};

// A TLS client session over a connected, non-blocking stream socket, driven by the same waits
// as the plain transports: the library says which way it is blocked (gnutls_record_get_direction)
// and the wait polls the socket for that together with the stop signal. Every wait ends at once
// when the stop is given.
class TlsChannel {
public:
    TlsChannel() = default;
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // Sets up the session on `socket` (which must outlive it): the trusted certificates, the name
    // the server's certificate must carry (a host name, also sent as SNI; or an IPv4 or IPv6
    // address, then checked against the certificate's IP addresses and not sent), and the
    // application protocol to offer (ALPN, e.g. "h2"; empty: none). False with `error` if the
    // library could not.
    bool Start(const Socket& socket, gnutls_certificate_credentials_t credentials, const std::string& name,
               std::string_view alpn, std::string& error);
    // The handshake, with the certificate checked in it: no application data goes before.
    TlsHandshakeResult Handshake(const StopSignal& stop);

    // As the plain socket's: Done when all went or came; Closed when a read found the server's end
    // of the connection (with or without its close_notify); Failed with `error` a GnuTLS code.
    IoResult SendAll(std::span<const uint8_t> data, const StopSignal& stop);
    IoResult ReceiveExactly(std::span<uint8_t> data, const StopSignal& stop);
    // At least one byte (up to data.size()) once some came.
    IoResult ReceiveSome(std::span<uint8_t> data, const StopSignal& stop);

    // The protocol the server chose by ALPN; empty for none.
    std::string NegotiatedProtocol() const;
    // The words for a Failed IoResult's error: the system's for a socket error, else the library's.
    std::string ErrorText(int error) const;

    // Tells the server the session ends (close_notify, if the socket takes it at once) and ends
    // it. Waits for nothing.
    void Close();
    bool Active() const { return session_ != nullptr; }

private:
    static ssize_t Push(gnutls_transport_ptr_t self, const void* data, size_t size);
    static ssize_t Pull(gnutls_transport_ptr_t self, void* data, size_t size);
    // After GNUTLS_E_AGAIN: waits for the direction the session is blocked on, or the stop.
    IoEnd WaitForSession(const StopSignal& stop);
    IoResult Receive(std::span<uint8_t> data, bool exactly, const StopSignal& stop);

    const Socket* socket_ = nullptr;
    gnutls_session_t session_ = nullptr;
    std::string checkedName_;  // the name the certificate must carry, as long as the session lives
    int lastSystemError_ = 0;  // the errno of the socket call that failed last
    bool peerClosed_ = false;  // a read found the end of the stream
    bool established_ = false; // the handshake is done
};

}  // namespace vexor
