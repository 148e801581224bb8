#pragma once
#include <cstdint>
#include <span>

#include "net/socket_address.h"
#include "net/stop_signal.h"
#include "query/exchange_result.h"

namespace vexor {

// One exchange with one server: a message goes out as bytes and comes back as a result, in two
// steps on one thread: Open(), then Exchange(). A UDP or TCP object serves one exchange; an
// encrypted one serves every message of a query, one exchange after another, over its one
// connection. A transport never writes a row; the query command writes them from the result.
class Transport {
public:
    virtual ~Transport() = default;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    TransportKind Kind() const { return kind_; }
    const SocketAddress& Server() const { return server_; }

    // Takes what the exchange needs from the system (its socket), without sending or waiting.
    // The result's failure is None once open (nothing sent yet), else SocketFailed.
    virtual ExchangeResult Open() = 0;

    // Sends the message and waits for the reply that answers it, for as long as it takes; ends
    // at once with Stopped when the stop is given (a stop given before still lets the message go).
    virtual ExchangeResult Exchange(std::span<const uint8_t> query, const StopSignal& stop) = 0;

protected:
    Transport(TransportKind kind, const SocketAddress& server) : kind_(kind), server_(server) {}
    // For a transport that may reach its server at another of its addresses.
    void SetServer(const SocketAddress& server) { server_ = server; }
    // A result naming this server and transport, with nothing done yet.
    ExchangeResult NewResult() const {
        ExchangeResult r;
        r.server = server_;
        r.transport = kind_;
        return r;
    }

private:
    TransportKind kind_;
    SocketAddress server_;
};

}  // namespace vexor
