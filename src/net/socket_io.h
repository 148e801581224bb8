#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/socket.h"
#include "net/socket_wait.h"
#include "net/stop_signal.h"

namespace vexor {

enum class IoEnd {
    Done,     // every byte went, or came
    Stopped,  // the stop was given while waiting
    Closed,   // the peer closed the stream first
    Failed,   // `error` says why
};

struct IoResult {
    IoEnd end = IoEnd::Done;
    size_t bytes = 0;  // how many went or came before the end
    int error = 0;     // errno, for Failed
};

// Sends every byte, waiting while the socket's buffer is full. MSG_NOSIGNAL: a peer that has gone
// gives an error, not a SIGPIPE for the whole process.
IoResult SendAll(const Socket& socket, std::span<const uint8_t> data, const StopSignal& stop, WhenBoth whenBoth);

// Reads exactly data.size() bytes from a stream, never more: what the peer sends beyond them
// stays unread.
IoResult ReceiveExactly(const Socket& socket, std::span<uint8_t> data, const StopSignal& stop, WhenBoth whenBoth);

}  // namespace vexor
