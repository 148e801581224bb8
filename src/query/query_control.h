#pragma once
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "net/stop_signal.h"

namespace vexor {

// What the running query shares with whoever may stop it and with a look-up's thread. Every
// field is guarded by `mutex`, except `interrupted`; `wake` is notified on each change. An abort
// is also given to `abortSignal`, which the running exchange's waits watch.
struct QueryControl {
    std::mutex mutex;
    std::condition_variable wake;
    bool abortRequested = false;
    // An abort given by Interrupt, from a signal handler: it can take no lock and notify no one.
    // Waits on `wake` learn of it through an InterruptRelay.
    std::atomic<bool> interrupted{false};
    // Set before a query runs when Interrupt may be called during it: waits on `wake` then keep
    // an InterruptRelay.
    bool interruptible = false;
    bool workerDone = false;
    StopSignal abortSignal;
    // Why `abortSignal` could not be made (the system's error number); 0 when it was.
    const int abortSignalError = abortSignal.Valid() ? 0 : errno;

    static_assert(std::atomic<bool>::is_always_lock_free, "Interrupt must be safe in a signal handler");

    void RequestAbort() {
        std::lock_guard<std::mutex> lock(mutex);
        abortRequested = true;
        abortSignal.Stop();
        wake.notify_all();
    }
    // Safe in a signal handler: an atomic store and a write.
    void Interrupt() noexcept {
        interrupted.store(true, std::memory_order_relaxed);
        abortSignal.Stop();
    }
    // With `mutex` held.
    bool AbortGiven() const { return abortRequested || interrupted.load(std::memory_order_relaxed); }
    bool AbortRequested() {
        std::lock_guard<std::mutex> lock(mutex);
        return AbortGiven();
    }
    // Ready for a new query; not while one runs.
    void ClearAbort() {
        std::lock_guard<std::mutex> lock(mutex);
        abortRequested = false;
        interrupted.store(false, std::memory_order_relaxed);
        abortSignal.Clear();
    }
};

}  // namespace vexor
