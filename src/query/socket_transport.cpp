#include "query/socket_transport.h"

#include <cerrno>

#include "net/monotonic_clock.h"

namespace vexor {

SocketTransport::SocketTransport(TransportKind kind, const SocketAddress& server, int socketType)
    : Transport(kind, server), socketType_(socketType) {}

ExchangeResult SocketTransport::Open() {
    ExchangeResult r = NewResult();
    socket_ = Socket::Open(Server().Family(), socketType_);
    if (!socket_.Valid()) {
        r.failure = ExchangeFailure::SocketFailed;
        r.errorText = SystemErrorText(errno);
    }
    return r;
}

void SocketTransport::StartClock() {
    start_ = MonotonicMilliseconds();
    startMicroseconds_ = MonotonicMicroseconds();
}

uint32_t SocketTransport::Elapsed() {
    elapsedMicroseconds_ = MonotonicMicroseconds() - startMicroseconds_;
    return MonotonicMilliseconds() - start_;
}

ExchangeResult SocketTransport::Failed(ExchangeResult r, ExchangeFailure failure, int error) {
    r.milliseconds = Elapsed();
    r.microseconds = elapsedMicroseconds_;
    socket_.Close();
    r.failure = failure;
    if (error != 0) r.errorText = SystemErrorText(error);
    return r;
}

ExchangeResult SocketTransport::Answered(ExchangeResult r, std::vector<uint8_t> reply, uint32_t milliseconds) {
    socket_.Close();
    return Received(std::move(r), std::move(reply), milliseconds);
}

ExchangeResult SocketTransport::Received(ExchangeResult r, std::vector<uint8_t> reply, uint32_t milliseconds) {
    r.milliseconds = milliseconds;
    r.microseconds = elapsedMicroseconds_;
    r.bytesReceived = reply.size();
    r.reply = std::move(reply);
    r.failure = ExchangeFailure::None;
    return r;
}

}  // namespace vexor
