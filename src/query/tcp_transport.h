#pragma once
#include <cstddef>

#include "query/socket_transport.h"

namespace vexor {

// The largest message a TCP exchange carries either way: its length prefix is 16 bits.
inline constexpr size_t kMaxTcpReply = 65535;

// One connection per message: a non-blocking connect, the message behind its 2-byte length
// prefix, one length-prefixed reply read to its last byte. On a connection of our own there is
// no stray traffic: a reply that does not answer the query is the server's fault.
class TcpTransport final : public SocketTransport {
public:
    explicit TcpTransport(const SocketAddress& server);

    ExchangeResult Exchange(std::span<const uint8_t> query, const StopSignal& stop) override;
};

}  // namespace vexor
