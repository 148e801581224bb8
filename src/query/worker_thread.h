#pragma once
#include <pthread.h>

#include <functional>

namespace vexor {

// A joinable POSIX thread that reports a failed start as a value instead of an exception.
class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread() { Join(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // False when the system could not create the thread; `body` is then not run.
    bool Start(std::function<void()> body);
    void Join();
    bool Joinable() const { return started_; }
    // The system's error number when the last Start could not create the thread; else 0.
    int StartError() const { return startError_; }

private:
    static void* Trampoline(void* self);

    pthread_t thread_{};
    bool started_ = false;
    int startError_ = 0;
    std::function<void()> body_;
};

}  // namespace vexor
