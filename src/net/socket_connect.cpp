/*
 * Starts a connect, waits for its outcome unless the stop comes first, and reports it as an errno
 * value.
 */
#include "net/socket_connect.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "net/socket_wait.h"

namespace vexor {

int ConnectStream(const Socket& socket, const SocketAddress& server, const StopSignal& stop, bool& stopped) {
    stopped = false;
    if (connect(socket.fd(), server.Get(), server.length) == 0) return 0;
    int error = errno;
    if (error != EINPROGRESS && error != EINTR) return error;
    const SocketWait w = WaitForSocket(socket, POLLOUT, stop, WhenBoth::Stopped);
    if (w == SocketWait::Stopped) {
        // The 0 returned here is no connection, so callers must look at `stopped` first.
        stopped = true;
        return 0;
    }
    if (w == SocketWait::Failed) return errno;
    socklen_t length = sizeof error;
    // Writable only means the attempt is over; SO_ERROR tells how.
    if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

}  // namespace vexor
