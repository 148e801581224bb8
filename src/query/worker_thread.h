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

private:
    static void* Trampoline(void* self);

    pthread_t thread_{};
    bool started_ = false;
    std::function<void()> body_;
};

}  // namespace vexor
