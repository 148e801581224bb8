#pragma once

namespace vexor {

// A stop request for a thread that waits on sockets: any thread may give it, once or more, and
// it stays given. A wait sees it as its descriptor becoming readable.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // False when the system gave no descriptor; such a signal cannot stop a wait.
    bool Valid() const { return fd_ >= 0; }
    // Safe from any thread.
    void Stop();
    int fd() const { return fd_; }

private:
    int fd_;  // an eventfd
};

}  // namespace vexor
