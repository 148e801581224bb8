#pragma once
#include "query/encrypted_transport.h"

namespace vexor {

// DNS over TLS (RFC 7858): the messages of one query go one after another over one connection,
// each as over TCP, behind its 2-byte length prefix.
class TlsTransport final : public EncryptedTransport {
public:
    TlsTransport(std::vector<SocketAddress> addresses, TlsPeer peer);

protected:
    ExchangeResult Converse(ExchangeResult r, std::span<const uint8_t> query, const StopSignal& stop) override;
};

}  // namespace vexor
