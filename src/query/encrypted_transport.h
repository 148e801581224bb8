#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/socket.h"
#include "net/tls_channel.h"
#include "net/tls_trust.h"
#include "query/transport.h"

namespace vexor {

// Whom an encrypted server must prove to be: the name its certificate must carry (a host name,
// also sent as SNI, or an address, checked against the certificate's IP addresses), and the
// certificates it must chain to, shared by the connections of one query.
struct TlsPeer {
    std::string name;
    std::shared_ptr<TlsTrust> trust;
};

// A transport over one TLS connection that lives as long as the object: its first exchange
// connects (to the server's first address that takes the connection) and does the handshake
// (the certificate checked before any query goes), later ones reuse the connection. A failed exchange closes it, and the next one connects anew; a reused
// connection that the server had closed meanwhile is made again once within the same exchange.
// Open() and Exchange() run on the exchange's thread, one exchange after another.
class EncryptedTransport : public Transport {
public:
    ~EncryptedTransport() override;

    // Makes the socket when there is no connection yet; nothing is sent or waited for.
    ExchangeResult Open() override;
    // Connects and does the handshake when needed, then the exchange. Its time counts from the
    // start of this call, a connection's making included.
    ExchangeResult Exchange(std::span<const uint8_t> query, const StopSignal& stop) override;

    bool IsConnected() const { return connected_; }

protected:
    // `addresses`: the server's, in the order to try them; at least one.
    EncryptedTransport(TransportKind kind, std::vector<SocketAddress> addresses, TlsPeer peer, std::string_view alpn);

    // Once the handshake is done: what the transport sets up on the new connection. A failure
    // (none by default) ends the exchange with the result it returns.
    virtual ExchangeResult SetUpConnection(ExchangeResult r) { return r; }
    // The message and its reply over the established connection. `r` names the server and
    // transport; the result says how it ended (milliseconds are set by the caller).
    virtual ExchangeResult Converse(ExchangeResult r, std::span<const uint8_t> query, const StopSignal& stop) = 0;
    // Before the connection is closed: what the transport says to end it (nothing by default).
    virtual void Closing() {}

    TlsChannel& channel() { return channel_; }

private:
    ExchangeResult Connect(ExchangeResult r, const StopSignal& stop);
    void CloseConnection();

    std::vector<SocketAddress> addresses_;
    TlsPeer peer_;
    std::string alpn_;
    Socket socket_;
    TlsChannel channel_;
    bool connected_ = false;
};

}  // namespace vexor
