#include "query/tcp_query_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "wire/reply_match.h"
#include "present/response_report.h"
#include "query/query_thread.h"

namespace vexor {

namespace {

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { Close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

bool IsWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// The system's English description of an error ("Connection refused"); safe on any thread.
const char* ErrorText(int error) {
    const char* text = strerrordesc_np(error);
    return text != nullptr ? text : "unknown error";
}

}  // namespace

CTcpQueryThread::CTcpQueryThread(OutputLog& log, std::span<const uint8_t> query, const SocketAddress& server,
                                 bool announce, std::function<void()> done)
    : log_(log),
      stopFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      server_(server),
      announce_(announce),
      query_(query.begin(), query.end()),
      onDone_(std::move(done)) {}

CTcpQueryThread::~CTcpQueryThread() {
    if (stopFd_ >= 0) close(stopFd_);
}

void CTcpQueryThread::Stop() {
    if (stopFd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(stopFd_, &one, sizeof one);
}

CTcpQueryThread::Wait CTcpQueryThread::WaitFor(int socketFd, short events) {
    pollfd fds[2] = {{socketFd, events, 0}, {stopFd_, POLLIN, 0}};
    while (true) {
        const int n = poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Wait::Failed;
        }
        // Stop wins here: unlike a datagram, a stream's bytes are only part of a reply.
        if (fds[1].revents != 0) return Wait::Stopped;
        if (fds[0].revents != 0) return Wait::Ready;
    }
}

CTcpQueryThread::Io CTcpQueryThread::SendAll(int socketFd, const uint8_t* data, size_t size, int& error) {
    size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL: a peer that has gone gives an error, not a SIGPIPE for the whole process.
        const ssize_t n = send(socketFd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && !IsWouldBlock(errno)) {
            error = errno;
            return Io::Failed;
        }
        const Wait w = WaitFor(socketFd, POLLOUT);
        if (w == Wait::Stopped) return Io::Stopped;
        if (w == Wait::Failed) {
            error = errno;
            return Io::Failed;
        }
    }
    return Io::Done;
}

// Reads exactly `size` bytes, never more: what the peer sends beyond them stays unread.
CTcpQueryThread::Io CTcpQueryThread::ReceiveAll(int socketFd, uint8_t* data, size_t size, size_t& received,
                                                int& error) {
    received = 0;
    while (received < size) {
        const ssize_t n = recv(socketFd, data + received, size - received, 0);
        if (n > 0) {
            received += static_cast<size_t>(n);
            continue;
        }
        if (n == 0) return Io::Closed;
        if (!IsWouldBlock(errno)) {
            error = errno;
            return Io::Failed;
        }
        const Wait w = WaitFor(socketFd, POLLIN);
        if (w == Wait::Stopped) return Io::Stopped;
        if (w == Wait::Failed) {
            error = errno;
            return Io::Failed;
        }
    }
    return Io::Done;
}

// Returns true once a reply was reported.
bool CTcpQueryThread::Exchange() {
    Socket sock(socket(server_.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (sock.fd() < 0) {
        PrintMessage(log_, LogError, u"Failed to create the socket!");
        return false;
    }
    if (announce_) {
        const std::string addressText = ServerAddressText(server_);
        PrintMessage(log_, LogProgress, u"Sending query to %S (%d bytes)...", addressText.c_str(),
                     static_cast<int>(query_.size()));
    }
    if (query_.size() > kMaxTcpReply) {
        PrintMessage(log_, LogError, u"Failed to send the query!");
        return false;
    }

    const uint32_t start = MonotonicMilliseconds();
    int error = 0;
    if (connect(sock.fd(), server_.Get(), server_.length) != 0) {
        error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            const Wait w = WaitFor(sock.fd(), POLLOUT);
            if (w == Wait::Stopped) return false;
            socklen_t length = sizeof error;
            if (w == Wait::Failed) error = errno;
            else if (getsockopt(sock.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        }
        if (error != 0) {
            sock.Close();
            PrintMessage(log_, LogError, u"Failed to connect over TCP (%S)", ErrorText(error));
            return false;
        }
    }

    // The prefix and the message in one send, so they leave in one segment.
    std::vector<uint8_t> framed(2 + query_.size());
    framed[0] = static_cast<uint8_t>(query_.size() >> 8);
    framed[1] = static_cast<uint8_t>(query_.size());
    std::memcpy(framed.data() + 2, query_.data(), query_.size());
    Io io = SendAll(sock.fd(), framed.data(), framed.size(), error);
    if (io == Io::Stopped) return false;
    if (io != Io::Done) {
        sock.Close();
        PrintMessage(log_, LogError, u"Failed to send the query over TCP (%S)", ErrorText(error));
        return false;
    }

    uint8_t prefix[2];
    size_t received = 0;
    io = ReceiveAll(sock.fd(), prefix, sizeof prefix, received, error);
    if (io == Io::Stopped) return false;
    if (io == Io::Failed) {
        sock.Close();
        PrintMessage(log_, LogError, u"Failed to receive the answer over TCP (%S)", ErrorText(error));
        return false;
    }
    if (io == Io::Closed) {
        sock.Close();
        PrintMessage(log_, LogError, u"The server closed the TCP connection before the answer's length arrived");
        return false;
    }
    const size_t announced = static_cast<size_t>(prefix[0]) << 8 | prefix[1];
    if (announced == 0) {
        sock.Close();
        PrintMessage(log_, LogError, u"The server announced an empty answer over TCP");
        return false;
    }

    std::vector<uint8_t> reply(announced);
    io = ReceiveAll(sock.fd(), reply.data(), reply.size(), received, error);
    const uint32_t end = MonotonicMilliseconds();
    sock.Close();
    if (io == Io::Stopped) return false;
    if (io == Io::Failed) {
        PrintMessage(log_, LogError, u"Failed to receive the answer over TCP (%S)", ErrorText(error));
        return false;
    }
    if (io == Io::Closed) {
        PrintMessage(log_, LogError, u"The server closed the TCP connection after %u of the %u bytes it announced",
                     static_cast<unsigned>(received), static_cast<unsigned>(announced));
        return false;
    }

    // On a connection of our own there is no stray traffic: a message that does not answer the
    // query (another ID, no QR bit, another question) is the server's fault.
    if (!ReplyAnswersQuery(query_, reply)) {
        PrintMessage(log_, LogError, u"The server's answer over TCP does not answer the query");
        return false;
    }
    PrintMessage(log_, LogProgress, u"%d bytes received in %s", static_cast<int>(reply.size()),
                 FormatElapsed(end - start));
    ReportResponse(log_, reply.data(), reply.size());
    reply_ = std::move(reply);
    replyMilliseconds_ = end - start;
    return true;
}

void CTcpQueryThread::Run() {
    succeeded_.store(false, std::memory_order_release);
    const bool ok = Exchange();
    succeeded_.store(ok, std::memory_order_release);
    done_.store(true, std::memory_order_release);
    // Nothing of this object is touched after the owner has been told.
    std::function<void()> done = std::move(onDone_);
    if (done) done();
}

}  // namespace vexor
