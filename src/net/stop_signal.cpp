#include "net/stop_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vexor {

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::StopSignal(const StopSignal& given, Clock::time_point deadline)
    : fd_(given.fd_), owned_(false), deadline_(deadline) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0 && owned_) close(fd_);
}

void StopSignal::Stop() {
    if (fd_ < 0) return;
    const uint64_t one = 1;
    // The counter is only read by Clear, so it stays readable; a full counter (never reached) still is.
    [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

void StopSignal::Clear() {
    if (fd_ < 0) return;
    uint64_t count = 0;
    // Non-blocking: a signal not given has nothing to read.
    [[maybe_unused]] const ssize_t n = read(fd_, &count, sizeof count);
}

}  // namespace vexor
