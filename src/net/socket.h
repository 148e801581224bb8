#pragma once

namespace vexor {

// A socket descriptor, closed when its owner goes.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // A non-blocking, close-on-exec socket of the family and type (SOCK_DGRAM, SOCK_STREAM); an
    // invalid one, with errno saying why, when the system gives none.
    static Socket Open(int family, int type);

    bool Valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void Close();

private:
    int fd_ = -1;
};

// An error that only means "not now": wait for the socket and call again.
bool IsWouldBlock(int error);

// The system's English description of an error ("Connection refused"); safe on any thread.
const char* SystemErrorText(int error);

}  // namespace vexor
