#pragma once
#include <cstdint>
#include <vector>

#include "net/socket.h"
#include "query/transport.h"

namespace vexor {

// A transport over a socket of its own: Open() makes it, the end of the exchange closes it, and
// the exchange's clock runs from just before its first byte goes out.
class SocketTransport : public Transport {
public:
    ExchangeResult Open() override;

protected:
    // `socketType`: SOCK_DGRAM, SOCK_STREAM.
    SocketTransport(TransportKind kind, const SocketAddress& server, int socketType);

    const Socket& socket() const { return socket_; }
    void StartClock();
    // The milliseconds since StartClock; the reading is kept, to the microsecond, for the result.
    uint32_t Elapsed();
    // Ends the exchange without a reply: the socket is closed, the result says why (with the
    // system's text for a nonzero errno value).
    ExchangeResult Failed(ExchangeResult r, ExchangeFailure failure, int error = 0);
    // Ends the exchange with its reply, received `milliseconds` after the clock started.
    ExchangeResult Answered(ExchangeResult r, std::vector<uint8_t> reply, uint32_t milliseconds);
    // The same with the socket kept open, for a stream that has more to say.
    ExchangeResult Received(ExchangeResult r, std::vector<uint8_t> reply, uint32_t milliseconds);

private:
    int socketType_;
    Socket socket_;
    uint32_t start_ = 0;
    uint64_t startMicroseconds_ = 0;
    uint64_t elapsedMicroseconds_ = 0;  // at the last Elapsed()
};

}  // namespace vexor
