#include "query/stoppable_exchange.h"

#include <cerrno>
#include <chrono>
#include <mutex>

#include "net/socket.h"
#include "net/stop_signal.h"

namespace vexor {

namespace {

// Waits for the exchange's end, its deadline or an abort; tells `opened` (without the lock held,
// so that its rows may stop the query) when the exchange has its socket.
WaitEnd WaitForExchange(QueryControl& control, Deadline deadline, const std::function<void()>& opened,
                        bool& openedTold) {
    bool timedOut = false;
    std::unique_lock<std::mutex> lock(control.mutex);
    while (true) {
        if (control.workerOpened && !openedTold) {
            openedTold = true;
            lock.unlock();
            if (opened) opened();
            lock.lock();
            continue;
        }
        // Checked here too, not only by the wait: the rows written for `opened` take time, and an
        // exchange that ended after its deadline meanwhile still timed out (a time-out of 0 always does).
        if (!timedOut && std::chrono::steady_clock::now() >= deadline) timedOut = true;
        if (timedOut) return WaitEnd::TimedOut;
        if (control.abortRequested) return WaitEnd::Aborted;
        if (control.workerDone) return WaitEnd::Done;
        if (control.wake.wait_until(lock, deadline) == std::cv_status::timeout) timedOut = true;
    }
}

void Signal(QueryControl& control, bool QueryControl::*flag) {
    std::lock_guard<std::mutex> lock(control.mutex);
    control.*flag = true;
    control.wake.notify_all();
}

}  // namespace

WaitedExchange RunStoppableExchange(Transport& transport, std::span<const uint8_t> query, QueryControl& control,
                                    Deadline deadline, const ThreadStarter& startThread,
                                    const std::function<void()>& opened) {
    WaitedExchange waited;
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        control.workerOpened = false;
        control.workerDone = false;
    }
    StopSignal stop;
    const int stopError = stop.Valid() ? 0 : errno;
    ExchangeResult result;
    auto body = [&] {
        result = transport.Open();
        if (result.Answered()) {
            Signal(control, &QueryControl::workerOpened);
            result = transport.Exchange(query, stop);
        }
        Signal(control, &QueryControl::workerDone);
    };
    WorkerThread thread;
    const bool started = stop.Valid() && (startThread ? startThread(thread, body) : thread.Start(body));
    if (!started) {
        waited.result.server = transport.Server();
        waited.result.transport = transport.Kind();
        waited.result.failure = ExchangeFailure::NoThread;
        // Why, where the system said: a starter given by a test says nothing.
        const int error = stopError != 0 ? stopError : thread.StartError();
        if (error != 0) waited.result.errorText = SystemErrorText(error);
        waited.end = WaitEnd::NoThread;
        return waited;
    }

    bool openedTold = false;
    waited.end = WaitForExchange(control, deadline, opened, openedTold);
    if (waited.end != WaitEnd::Done) stop.Stop();
    thread.Join();
    // Stopped before the wait had heard of the socket: it was made all the same.
    const bool hadSocket = result.failure != ExchangeFailure::SocketFailed;
    if (hadSocket && !openedTold && opened) opened();
    waited.result = std::move(result);
    if (waited.result.failure == ExchangeFailure::Stopped)
        waited.result.failure = waited.end == WaitEnd::Aborted ? ExchangeFailure::Aborted : ExchangeFailure::TimedOut;
    return waited;
}

}  // namespace vexor
