/*
 * Moves a whole buffer through a non-blocking stream socket. SendAll and ReceiveExactly try the
 * call first and add up what it moved; only a call that moved nothing goes to WaitAfter, which
 * lets the loop try again or supplies the result to return. A stop is therefore noticed only when
 * a wait is needed, not while calls keep making progress.
 */
#include "net/socket_io.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace vexor {

namespace {

// After a call that moved nothing: why it failed, or the wait until it can go on.
IoResult WaitAfter(const Socket& socket, short events, const StopSignal& stop, WhenBoth whenBoth, size_t done) {
    // Reads the errno of the caller's last send or recv, so nothing that could change it may come
    // in between.
    if (!IsWouldBlock(errno)) return {IoEnd::Failed, done, errno};
    switch (WaitForSocket(socket, events, stop, whenBoth)) {
        // Done here only means "try again"; `done` may still be short of the whole.
        case SocketWait::Ready: return {IoEnd::Done, done, 0};
        case SocketWait::Stopped: return {IoEnd::Stopped, done, 0};
        case SocketWait::Failed: break;
    }
    return {IoEnd::Failed, done, errno};
}

}  // namespace

IoResult SendAll(const Socket& socket, std::span<const uint8_t> data, const StopSignal& stop, WhenBoth whenBoth) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(socket.fd(), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) errno = EAGAIN;  // nothing taken, no error: wait for room
        const IoResult waited = WaitAfter(socket, POLLOUT, stop, whenBoth, sent);
        if (waited.end != IoEnd::Done) return waited;
    }
    return {IoEnd::Done, sent, 0};
}

IoResult ReceiveExactly(const Socket& socket, std::span<uint8_t> data, const StopSignal& stop, WhenBoth whenBoth) {
    size_t received = 0;
    while (received < data.size()) {
        const ssize_t n = recv(socket.fd(), data.data() + received, data.size() - received, 0);
        if (n > 0) {
            received += static_cast<size_t>(n);
            continue;
        }
        // The loop never asks for zero bytes, so 0 can only be the end of the stream. If 60 of 100
        // bytes came before it, the result is Closed with 60.
        if (n == 0) return {IoEnd::Closed, received, 0};
        const IoResult waited = WaitAfter(socket, POLLIN, stop, whenBoth, received);
        if (waited.end != IoEnd::Done) return waited;
    }
    return {IoEnd::Done, received, 0};
}

}  // namespace vexor
