#include "net/stop_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vexor {

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0) close(fd_);
}

void StopSignal::Stop() {
    if (fd_ < 0) return;
    const uint64_t one = 1;
    // The counter is never read, so it stays readable; a full counter (never reached) still is.
    [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

}  // namespace vexor
