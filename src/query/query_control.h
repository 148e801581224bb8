#pragma once
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "net/stop_signal.h"

namespace vexor {

// What the running query shares with whoever may stop it and with a look-up's thread. Every
// field is guarded by `mutex`; `wake` is notified on each change. An abort is also given to
// `abortSignal`, which the running exchange's waits watch.
struct QueryControl {
    std::mutex mutex;
    std::condition_variable wake;
    bool abortRequested = false;
    bool workerDone = false;
    StopSignal abortSignal;
    // Why `abortSignal` could not be made (the system's error number); 0 when it was.
    const int abortSignalError = abortSignal.Valid() ? 0 : errno;

    void RequestAbort() {
        std::lock_guard<std::mutex> lock(mutex);
        abortRequested = true;
        abortSignal.Stop();
        wake.notify_all();
    }
    bool AbortRequested() {
        std::lock_guard<std::mutex> lock(mutex);
        return abortRequested;
    }
    // Ready for a new query; not while one runs.
    void ClearAbort() {
        std::lock_guard<std::mutex> lock(mutex);
        abortRequested = false;
        abortSignal.Clear();
    }
};

}  // namespace vexor
