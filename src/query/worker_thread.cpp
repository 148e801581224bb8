/*
 * Runs a stored function on a POSIX thread and, once joined, can be started again.
 */
#include "query/worker_thread.h"

namespace vexor {

void* WorkerThread::Trampoline(void* self) {
    static_cast<WorkerThread*>(self)->body_();
    return nullptr;
}

bool WorkerThread::Start(std::function<void()> body) {
    if (started_) return false;
    // Stored before the thread is created, because Trampoline may call it at once.
    body_ = std::move(body);
    startError_ = pthread_create(&thread_, nullptr, &WorkerThread::Trampoline, this);
    if (startError_ != 0) {
        body_ = nullptr;
        return false;
    }
    started_ = true;
    return true;
}

void WorkerThread::Join() {
    if (!started_) return;
    pthread_join(thread_, nullptr);
    started_ = false;
    body_ = nullptr;
}

}  // namespace vexor
