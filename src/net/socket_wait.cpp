#include "net/socket_wait.h"

#include <poll.h>

#include <cerrno>

namespace vexor {

SocketWait WaitForSocket(const Socket& socket, short events, const StopSignal& stop, WhenBoth whenBoth) {
    pollfd fds[2] = {{socket.fd(), events, 0}, {stop.fd(), POLLIN, 0}};
    while (true) {
        const int n = poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return SocketWait::Failed;
        }
        const bool ready = fds[0].revents != 0;
        const bool stopped = fds[1].revents != 0;
        if (ready && stopped) return whenBoth == WhenBoth::Ready ? SocketWait::Ready : SocketWait::Stopped;
        if (ready) return SocketWait::Ready;
        if (stopped) return SocketWait::Stopped;
    }
}

}  // namespace vexor
