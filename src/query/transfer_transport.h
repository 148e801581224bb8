#pragma once
#include <vector>

#include "query/encrypted_transport.h"
#include "query/socket_transport.h"

namespace vexor {

// A zone transfer's connection (AXFR, IXFR): the first exchange sends the request and reads the
// first message of the answer; each later one (given the same request, which every message must
// answer) reads the next message from the same connection. A connection the server closes
// between messages ends the transfer with TransferCut; the caller tells when it is complete.

// Over TCP.
class TcpTransferTransport final : public SocketTransport {
public:
    explicit TcpTransferTransport(const SocketAddress& server);

    ExchangeResult Open() override;  // the first exchange's socket; later ones use it
    ExchangeResult Exchange(std::span<const uint8_t> query, const StopSignal& stop) override;

private:
    bool sent_ = false;
};

// Over TLS (RFC 9103), each message behind its 2-byte length as over TCP.
class TlsTransferTransport final : public EncryptedTransport {
public:
    TlsTransferTransport(std::vector<SocketAddress> addresses, TlsPeer peer);

protected:
    ExchangeResult SetUpConnection(ExchangeResult r) override;
    ExchangeResult Converse(ExchangeResult r, std::span<const uint8_t> query, const StopSignal& stop) override;

private:
    bool sent_ = false;
};

}  // namespace vexor
