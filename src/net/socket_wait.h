#pragma once
#include "net/socket.h"
#include "net/stop_signal.h"

namespace vexor {

enum class SocketWait {
    Ready,    // the socket is ready for what was asked, or has an error or hang-up to report
    Stopped,  // the stop was given
    Failed,   // the wait itself failed; errno says why
};

// What a wait answers when the socket is ready and the stop was given at the same time.
enum class WhenBoth {
    Ready,    // a datagram already there is still taken
    Stopped,  // a stream's bytes are only part of a reply: stop at once
};

// Waits, for as long as it takes and without spinning, until the socket is ready for `events`
// (POLLIN, POLLOUT) or the stop is given, by its descriptor or at its deadline. A signal that
// interrupts the wait does not end it.
SocketWait WaitForSocket(const Socket& socket, short events, const StopSignal& stop, WhenBoth whenBoth);

}  // namespace vexor
