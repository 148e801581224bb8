#pragma once
#include <chrono>

namespace vexor {

// A stop request for a thread that waits on sockets: any thread may give it, once or more, and
// it stays given. A wait sees it as its descriptor becoming readable. A signal made over another
// one is given when that one is, and by the clock at its deadline: an exchange on the thread that
// waits for it needs no second thread to watch its time.
class StopSignal {
public:
    using Clock = std::chrono::steady_clock;

    StopSignal();
    // Shares `given`'s descriptor (it must outlive this one) and adds a deadline to it.
    StopSignal(const StopSignal& given, Clock::time_point deadline);
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // False when the system gave no descriptor; such a signal cannot stop a wait.
    bool Valid() const { return fd_ >= 0; }
    // Safe from any thread. On a signal made over another, gives that one.
    void Stop();
    // Takes the given stop back, so that the signal can serve again; not while a wait on it runs.
    void Clear();
    int fd() const { return fd_; }
    // When the clock gives the stop; Clock::time_point::max() for never.
    Clock::time_point Deadline() const { return deadline_; }

private:
    int fd_;  // an eventfd
    bool owned_ = true;
    Clock::time_point deadline_ = Clock::time_point::max();
};

}  // namespace vexor
