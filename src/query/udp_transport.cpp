#include "query/udp_transport.h"

#include <poll.h>
#include <sys/socket.h>

#include <time.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "net/socket_io.h"
#include "net/socket_wait.h"
#include "wire/reply_match.h"

namespace vexor {

namespace {

uint64_t RealtimeMicroseconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// The kernel's time of a datagram's arrival (SO_TIMESTAMPNS), in the realtime clock's
// microseconds; 0 when the message carries none.
uint64_t ArrivalMicroseconds(msghdr& message) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS || c->cmsg_len < CMSG_LEN(sizeof(timespec)))
            continue;
        timespec ts{};
        std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
    }
    return 0;
}

// The thread's datagram buffer, kept from one exchange to the next: a fresh 64 KiB each time
// would cost the system a page fault for every page of it on every message.
std::vector<uint8_t>& ReceiveBuffer(size_t size) {
    thread_local std::vector<uint8_t> buffer;
    if (buffer.size() < size) buffer.resize(size);
    return buffer;
}

}  // namespace

UdpTransport::UdpTransport(const SocketAddress& server, size_t replyBufferSize)
    : SocketTransport(TransportKind::Udp, server, SOCK_DGRAM),
      replyBufferSize_(replyBufferSize > kReplyBufferSize ? replyBufferSize : kReplyBufferSize) {}

ExchangeResult UdpTransport::Exchange(std::span<const uint8_t> query, const StopSignal& stop) {
    ExchangeResult r = NewResult();
    StartClock();
    // Connected to the server: the kernel drops datagrams from anyone else, and an ICMP refusal
    // (port unreachable) comes back at once as an error on the receive.
    const SocketAddress& server = Server();
    if (connect(socket().fd(), server.Get(), server.length) != 0)
        return Failed(std::move(r), ExchangeFailure::SendFailed, errno);
    // The reply's arrival as the kernel saw it: a thread that reads it late (many exchanges at
    // once on few processors) does not stretch the server's time.
    const int on = 1;
    const bool stamped = setsockopt(socket().fd(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
    const uint64_t sentAt = RealtimeMicroseconds();
    const IoResult sent = SendAll(socket(), query, stop, WhenBoth::Ready);
    if (sent.end == IoEnd::Stopped) return Failed(std::move(r), ExchangeFailure::Stopped);
    if (sent.end != IoEnd::Done) return Failed(std::move(r), ExchangeFailure::SendFailed, sent.error);
    r.bytesSent = sent.bytes;

    std::vector<uint8_t>& received = ReceiveBuffer(replyBufferSize_);
    const std::span<uint8_t> buffer(received.data(), replyBufferSize_);
    while (true) {
        // Waited for first: a reply is never there as soon as the query has gone.
        const SocketWait w = WaitForSocket(socket(), POLLIN, stop, WhenBoth::Ready);
        if (w == SocketWait::Stopped) return Failed(std::move(r), ExchangeFailure::Stopped);
        if (w == SocketWait::Failed) return Failed(std::move(r), ExchangeFailure::ReceiveFailed, errno);
        SocketAddress from;
        iovec data{buffer.data(), buffer.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_name = &from.storage;
        message.msg_namelen = sizeof from.storage;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // MSG_TRUNC makes the call return the datagram's real length, so a longer one is seen.
        const ssize_t n = recvmsg(socket().fd(), &message, MSG_TRUNC);
        from.length = message.msg_namelen;
        if (n >= 0) {
            const size_t length = static_cast<size_t>(n);
            const size_t held = length < buffer.size() ? length : buffer.size();
            // Anything from elsewhere, or that does not answer our query (another ID, no QR bit,
            // another question), is dropped whatever its size, and the wait goes on: another
            // host or a stray datagram cannot spoil the exchange.
            if (SameSocketAddress(from, server) && ReplyAnswersQuery(query, std::span<const uint8_t>(buffer.data(), held))) {
                if (length > buffer.size()) {
                    r.bytesReceived = length;
                    r.errorText = "the answer of " + std::to_string(length) + " bytes is longer than the " +
                                  std::to_string(buffer.size()) + "-byte reply buffer";
                    return Failed(std::move(r), ExchangeFailure::ReplyTooLong);
                }
                const uint32_t milliseconds = Elapsed();
                const uint64_t arrived = stamped ? ArrivalMicroseconds(message) : 0;
                r = Answered(std::move(r), std::vector<uint8_t>(buffer.begin(), buffer.begin() + length), milliseconds);
                // The realtime clock may have been set meanwhile: then the read's own time stands.
                if (arrived >= sentAt && arrived - sentAt <= r.microseconds) r.microseconds = arrived - sentAt;
                return r;
            }
        } else if (!IsWouldBlock(errno)) {
            return Failed(std::move(r), ExchangeFailure::ReceiveFailed, errno);
        }
    }
}

}  // namespace vexor
