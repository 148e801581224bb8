#include "query/query_thread.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "wire/reply_match.h"
#include "present/response_report.h"

namespace vexor {

std::u16string FormatElapsed(uint32_t milliseconds) {
    return Format(u"%u.%03u sec", milliseconds / 1000, milliseconds % 1000);
}

uint32_t MonotonicMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

CQueryThread::CQueryThread(OutputLog& log, std::span<const uint8_t> query, const SocketAddress& server,
                           std::function<void()> done)
    : log_(log),
      stopFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      server_(server),
      query_(query.begin(), query.end()),
      onDone_(std::move(done)) {}

CQueryThread::~CQueryThread() {
    if (stopFd_ >= 0) close(stopFd_);
}

void CQueryThread::Stop() {
    if (stopFd_ < 0) return;
    const uint64_t one = 1;
    // The counter only grows; a full counter (never reached) still reads as signalled.
    [[maybe_unused]] const ssize_t n = write(stopFd_, &one, sizeof one);
}

CQueryThread::Wait CQueryThread::WaitFor(int socketFd, short events) {
    pollfd fds[2] = {{socketFd, events, 0}, {stopFd_, POLLIN, 0}};
    while (true) {
        const int n = poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Wait::Failed;
        }
        // The socket first: a reply that is already there is taken even when stop came with it.
        if (fds[0].revents != 0) return Wait::Ready;
        if (fds[1].revents != 0) return Wait::Stopped;
    }
}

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

int OpenSocket(int family) { return socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

bool IsWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

// Returns true once a reply was reported.
bool CQueryThread::Exchange() {
    Socket sock(OpenSocket(server_.Family()));
    if (sock.fd() < 0) {
        PrintMessage(log_, LogError, u"Failed to create the socket!");
        return false;
    }

    const std::string addressText = ServerAddressText(server_);
    PrintMessage(log_, LogProgress, u"Sending query to %S (%d bytes)...", addressText.c_str(),
                 static_cast<int>(query_.size()));

    const uint32_t start = MonotonicMilliseconds();
    // Connected to the server: the kernel drops datagrams from anyone else, and an ICMP refusal
    // (port unreachable) comes back at once as an error on the receive.
    if (connect(sock.fd(), server_.Get(), server_.length) != 0) {
        sock.Close();
        PrintMessage(log_, LogError, u"Failed to send the query!");
        return false;
    }
    while (send(sock.fd(), query_.data(), query_.size(), 0) < 0) {
        if (!IsWouldBlock(errno)) {
            sock.Close();
            PrintMessage(log_, LogError, u"Failed to send the query!");
            return false;
        }
        const Wait w = WaitFor(sock.fd(), POLLOUT);
        if (w == Wait::Stopped) return false;
        if (w == Wait::Failed) {
            sock.Close();
            PrintMessage(log_, LogError, u"Failed to send the query!");
            return false;
        }
    }

    std::vector<uint8_t> replyBuffer(replyBufferSize_);
    uint8_t* const reply = replyBuffer.data();
    ssize_t received = -1;
    bool failed = false;
    while (true) {
        SocketAddress from;
        from.length = sizeof from.storage;
        // MSG_TRUNC makes the call return the datagram's real length, so a longer one is seen.
        const ssize_t n = recvfrom(sock.fd(), reply, replyBuffer.size(), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from.storage), &from.length);
        if (n >= 0) {
            const bool fromServer = SameSocketAddress(from, server_);
            // Anything from elsewhere, or that does not answer our query (another ID, no QR bit,
            // another question), is dropped whatever its size, and the wait goes on: another
            // host or a stray datagram cannot spoil the exchange.
            const size_t held = static_cast<size_t>(n) < replyBuffer.size() ? static_cast<size_t>(n) : replyBuffer.size();
            if (fromServer && ReplyAnswersQuery(query_, std::span<const uint8_t>(reply, held))) {
                if (static_cast<size_t>(n) > replyBuffer.size()) failed = true;
                else received = n;
                break;
            }
        } else if (!IsWouldBlock(errno)) {
            failed = true;
            break;
        }
        const Wait w = WaitFor(sock.fd(), POLLIN);
        if (w == Wait::Stopped) return false;
        if (w == Wait::Failed) {
            failed = true;
            break;
        }
    }
    const uint32_t end = MonotonicMilliseconds();
    sock.Close();

    if (failed) {
        PrintMessage(log_, LogError, u"Failed to receive the answer");
        return false;
    }
    PrintMessage(log_, LogProgress, u"%d bytes received in %s", static_cast<int>(received),
                 FormatElapsed(end - start));
    ReportResponse(log_, reply, static_cast<size_t>(received));
    truncated_.store(received > 2 && (reply[2] & 0x02) != 0, std::memory_order_release);
    reply_.assign(reply, reply + received);
    replyMilliseconds_ = end - start;
    return true;
}

void CQueryThread::Run() {
    succeeded_.store(false, std::memory_order_release);
    const bool ok = Exchange();
    succeeded_.store(ok, std::memory_order_release);
    done_.store(true, std::memory_order_release);
    // Nothing of this object is touched after the owner has been told.
    std::function<void()> done = std::move(onDone_);
    if (done) done();
}

}  // namespace vexor
