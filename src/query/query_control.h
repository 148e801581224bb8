#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>

#include "query/worker_thread.h"

namespace vexor {

// What the running query shares with whoever may stop it and with its exchange's thread. Every
// field is guarded by `mutex`; `wake` is notified on each change.
struct QueryControl {
    std::mutex mutex;
    std::condition_variable wake;
    bool abortRequested = false;
    bool workerOpened = false;  // the running exchange has its socket: its message goes out now
    bool workerDone = false;

    void RequestAbort() {
        std::lock_guard<std::mutex> lock(mutex);
        abortRequested = true;
        wake.notify_all();
    }
    bool AbortRequested() {
        std::lock_guard<std::mutex> lock(mutex);
        return abortRequested;
    }
};

// Starts a worker's thread; a test may stand in for the system to make the start fail.
using ThreadStarter = std::function<bool(WorkerThread&, std::function<void()>)>;

}  // namespace vexor
