#pragma once
#include <cstddef>

#include "query/socket_transport.h"

namespace vexor {

// Every datagram is read whole, whatever payload the query offered: a server that sends more is
// still reported as it answered.
inline constexpr size_t kReplyBufferSize = 65535;

// One datagram out, one back: a non-blocking socket connected to the server, so that the kernel
// drops datagrams from anyone else and an ICMP refusal ends the wait at once. Datagrams from the
// server that do not answer the query are dropped and the wait goes on.
class UdpTransport final : public SocketTransport {
public:
    // `replyBufferSize`: the UDP payload a query with an OPT record offers; the buffer is never
    // below kReplyBufferSize.
    explicit UdpTransport(const SocketAddress& server, size_t replyBufferSize = kReplyBufferSize);

    ExchangeResult Exchange(std::span<const uint8_t> query, const StopSignal& stop) override;

private:
    size_t replyBufferSize_;
};

}  // namespace vexor
