#include "net/socket_wait.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <chrono>

namespace vexor {

namespace {

// What is left until the deadline, for ppoll: null (no limit) without one, zero once it passed.
const timespec* TimeLeft(StopSignal::Clock::time_point deadline, timespec& left) {
    if (deadline == StopSignal::Clock::time_point::max()) return nullptr;
    const auto now = StopSignal::Clock::now();
    const auto ns = deadline > now ? std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count() : 0;
    left.tv_sec = static_cast<time_t>(ns / 1000000000);
    left.tv_nsec = static_cast<long>(ns % 1000000000);
    return &left;
}

}  // namespace

SocketWait WaitForSocket(const Socket& socket, short events, const StopSignal& stop, WhenBoth whenBoth) {
    pollfd fds[2] = {{socket.fd(), events, 0}, {stop.fd(), POLLIN, 0}};
    const auto deadline = stop.Deadline();
    while (true) {
        timespec left{};
        const timespec* limit = TimeLeft(deadline, left);
        const int n = ppoll(fds, 2, limit, nullptr);
        if (n < 0) {
            if (errno == EINTR) continue;
            return SocketWait::Failed;
        }
        // A socket ready just as the deadline passes counts as both, like a stop given with it.
        const bool late = limit != nullptr && StopSignal::Clock::now() >= deadline;
        if (n == 0 && !late) continue;  // woken a little early: wait out the rest
        const bool ready = fds[0].revents != 0;
        const bool stopped = fds[1].revents != 0 || late;
        if (ready && stopped) return whenBoth == WhenBoth::Ready ? SocketWait::Ready : SocketWait::Stopped;
        if (ready) return SocketWait::Ready;
        if (stopped) return SocketWait::Stopped;
    }
}

}  // namespace vexor
