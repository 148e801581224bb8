#pragma once
#include <memory>
#include <string>

#include "net/http2_session.h"
#include "query/encrypted_transport.h"

namespace vexor {

// DNS over HTTPS (RFC 8484): each message is the body of a POST (application/dns-message) to the
// server's path, one stream each of one HTTP/2 connection.
class HttpsTransport final : public EncryptedTransport {
public:
    // `authority`: the URL's host (an IPv6 address in brackets) and its port when not 443.
    HttpsTransport(std::vector<SocketAddress> addresses, TlsPeer peer, std::string authority, std::string path);

protected:
    ExchangeResult SetUpConnection(ExchangeResult r) override;
    ExchangeResult Converse(ExchangeResult r, std::span<const uint8_t> query, const StopSignal& stop) override;
    void Closing() override;

private:
    std::string authority_;
    std::string path_;
    Http2Session http_;
};

}  // namespace vexor
