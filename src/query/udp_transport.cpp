#include "query/udp_transport.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <vector>

#include "net/socket_io.h"
#include "net/socket_wait.h"
#include "wire/reply_match.h"

namespace vexor {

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
    const IoResult sent = SendAll(socket(), query, stop, WhenBoth::Ready);
    if (sent.end == IoEnd::Stopped) return Failed(std::move(r), ExchangeFailure::Stopped);
    if (sent.end != IoEnd::Done) return Failed(std::move(r), ExchangeFailure::SendFailed, sent.error);
    r.bytesSent = sent.bytes;

    std::vector<uint8_t> buffer(replyBufferSize_);
    while (true) {
        SocketAddress from;
        from.length = sizeof from.storage;
        // MSG_TRUNC makes the call return the datagram's real length, so a longer one is seen.
        const ssize_t n = recvfrom(socket().fd(), buffer.data(), buffer.size(), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from.storage), &from.length);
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
                buffer.resize(length);
                return Answered(std::move(r), std::move(buffer), milliseconds);
            }
        } else if (!IsWouldBlock(errno)) {
            return Failed(std::move(r), ExchangeFailure::ReceiveFailed, errno);
        }
        const SocketWait w = WaitForSocket(socket(), POLLIN, stop, WhenBoth::Ready);
        if (w == SocketWait::Stopped) return Failed(std::move(r), ExchangeFailure::Stopped);
        if (w == SocketWait::Failed) return Failed(std::move(r), ExchangeFailure::ReceiveFailed, errno);
    }
}

}  // namespace vexor
