/*
 * Keeps a descriptor with a single owner, using -1 for none, and sorts errno values into retry or
 * failure.
 */
#include "net/socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexor {

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        // Releases the descriptor held so far; without the self-check, a self-move would close the
        // one it should keep.
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Socket Socket::Open(int family, int type) { return Socket(socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)); }

void Socket::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool IsWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

const char* SystemErrorText(int error) {
    // strerror may use a shared buffer; the description table does not.
    const char* text = strerrordesc_np(error);
    return text != nullptr ? text : "unknown error";
}

}  // namespace vexor
