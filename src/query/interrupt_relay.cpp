/*
 * Lets an interrupt abort a query: a thread blocks in poll on the abort signal and calls
 * RequestAbort() if the query was interrupted, unless the destructor ends it first. `control` is
 * held by reference and must outlive the relay.
 */
#include "query/interrupt_relay.h"

#include <poll.h>

#include <cerrno>
#include <system_error>

namespace vexor {

namespace {

void Relay(QueryControl& control, int doneFd) {
    pollfd fds[2] = {{control.abortSignal.fd(), POLLIN, 0}, {doneFd, POLLIN, 0}};
    while (true) {
        const int n = poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        // The done signal wins when both are ready.
        if (n < 0 || fds[1].revents != 0) return;
        if (fds[0].revents != 0) {
            if (control.interrupted.load(std::memory_order_relaxed)) control.RequestAbort();
            return;
        }
    }
}

}  // namespace

InterruptRelay::InterruptRelay(QueryControl& control) {
    if (!control.interruptible || !control.abortSignal.Valid() || !done_.Valid()) return;
    try {
        thread_ = std::thread(Relay, std::ref(control), done_.fd());
    } catch (const std::system_error&) {
        // Without it an interrupt still stops every exchange; a wait on `wake` ends at its deadline.
    }
}

InterruptRelay::~InterruptRelay() {
    if (!thread_.joinable()) return;
    // Must come before join(): Relay polls without a time limit.
    done_.Stop();
    thread_.join();
}

}  // namespace vexor
