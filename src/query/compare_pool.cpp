/*
 * Spreads jobs over a few threads while the calling thread keeps time for all of them. A pool
 * thread takes the next index, runs its job, and publishes each exchange in its own slot; the
 * caller reads the slots, stops what is overdue or aborted, and reports ended jobs in index order.
 * Slots, the job counter and the ended flags are shared under the control's mutex, and its
 * condition variable announces new deadlines and ended jobs.
 */
#include "query/compare_pool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "net/socket.h"
#include "query/interrupt_relay.h"
#include "net/stop_signal.h"
#include "query/worker_thread.h"

namespace vexor {

namespace {

// A pool thread's running exchange, as the waiter sees it. Guarded by the control's mutex.
struct Slot {
    // Points to a signal on the pool thread's stack, so it may be used only while non-null and
    // with the mutex held.
    StopSignal* stop = nullptr;  // set while an exchange runs
    Deadline deadline{};
    WaitEnd stoppedAs = WaitEnd::Done;  // TimedOut or Aborted once the waiter stopped it
};

struct PoolState {
    QueryControl& control;
    std::vector<Slot> slots;
    std::vector<char> ended;  // by job
    size_t next = 0;          // the next job to take
};

class SlotExchanger : public PoolExchanger {
public:
    SlotExchanger(PoolState& state, size_t slot) : state_(state), slot_(slot) {}

    PooledExchange Run(Transport& transport, std::span<const uint8_t> query, Deadline deadline) override {
        PooledExchange waited;
        waited.result.server = transport.Server();
        waited.result.transport = transport.Kind();
        StopSignal stop;
        if (!stop.Valid()) {
            waited.result.failure = ExchangeFailure::NoThread;
            waited.result.errorText = SystemErrorText(errno);
            waited.end = WaitEnd::NoThread;
            return waited;
        }
        Slot& slot = state_.slots[slot_];
        {
            std::lock_guard<std::mutex> lock(state_.control.mutex);
            // Checked under the same lock that publishes the slot; an abort wins over a passed
            // deadline.
            const WaitEnd before = state_.control.AbortGiven()                 ? WaitEnd::Aborted
                                   : std::chrono::steady_clock::now() >= deadline ? WaitEnd::TimedOut
                                                                                  : WaitEnd::Done;
            if (before != WaitEnd::Done) {
                waited.result.failure = before == WaitEnd::Aborted ? ExchangeFailure::Aborted : ExchangeFailure::TimedOut;
                waited.end = before;
                return waited;
            }
            slot.stop = &stop;
            slot.deadline = deadline;
            slot.stoppedAs = WaitEnd::Done;
            state_.control.wake.notify_all();  // the waiter now has this deadline to watch
        }
        // Runs without the lock, so the waiter can reach the stop signal while this thread blocks.
        ExchangeResult result = transport.Open();
        waited.opened = result.Answered();
        if (waited.opened) result = transport.Exchange(query, stop);
        {
            std::lock_guard<std::mutex> lock(state_.control.mutex);
            // Withdrawn before stop goes out of scope, so the waiter can't touch a dead signal.
            // The waiter's verdict is kept even if a reply arrived meanwhile.
            slot.stop = nullptr;
            waited.end = slot.stoppedAs;
        }
        // As a lone query counts it: an end that comes with the deadline is still a time-out.
        if (waited.end == WaitEnd::Done && std::chrono::steady_clock::now() >= deadline) waited.end = WaitEnd::TimedOut;
        waited.result = std::move(result);
        if (waited.result.failure == ExchangeFailure::Stopped)
            waited.result.failure = waited.end == WaitEnd::Aborted ? ExchangeFailure::Aborted : ExchangeFailure::TimedOut;
        return waited;
    }

private:
    PoolState& state_;
    size_t slot_;
};

// Takes indices under the lock, so each job goes to one thread, and lets go of it while the job
// runs.
void Work(PoolState& state, size_t slot, size_t count, const PoolJob& job) {
    SlotExchanger exchanger(state, slot);
    std::unique_lock<std::mutex> lock(state.control.mutex);
    while (state.next < count) {
        const size_t index = state.next++;
        lock.unlock();
        job(index, exchanger);
        lock.lock();
        state.ended[index] = 1;
        state.control.wake.notify_all();
    }
}

}  // namespace

bool RunComparePool(QueryControl& control, size_t count, size_t threads, const PoolJob& job, const JobEnded& ended,
                    int& startError) {
    startError = 0;
    if (count == 0) return true;
    // Forty jobs with a limit of 16 give 16 threads, three jobs give 3, and a limit of 0 still
    // gives 1.
    const size_t wanted = std::max<size_t>(1, std::min(count, threads));
    PoolState state{control, std::vector<Slot>(wanted), std::vector<char>(count, 0), 0};
    std::vector<std::unique_ptr<WorkerThread>> pool;
    for (size_t t = 0; t < wanted; ++t) {
        auto thread = std::make_unique<WorkerThread>();
        if (!thread->Start([&state, t, count, &job] { Work(state, t, count, job); })) {
            startError = thread->StartError();
            break;  // fewer threads still ask every server
        }
        pool.push_back(std::move(thread));
    }
    if (pool.empty()) return false;

    size_t reported = 0;
    const InterruptRelay relay(control);
    std::unique_lock<std::mutex> lock(control.mutex);
    while (reported < count) {
        if (state.ended[reported]) {
            // Reporting without the lock lets the pool go on taking jobs; a finished job waits
            // here for those before it.
            lock.unlock();
            ended(reported++);
            lock.lock();
            continue;
        }
        // Stop what is due; the earliest deadline still running bounds the wait.
        const auto now = std::chrono::steady_clock::now();
        Deadline earliest = Deadline::max();
        for (Slot& slot : state.slots) {
            // An exchange already stopped is passed over: a past deadline counted here would make
            // wait_until return at once, again and again.
            if (slot.stop == nullptr || slot.stoppedAs != WaitEnd::Done) continue;
            if (control.AbortGiven() || slot.deadline <= now) {
                slot.stoppedAs = control.AbortGiven() ? WaitEnd::Aborted : WaitEnd::TimedOut;
                slot.stop->Stop();
            } else {
                earliest = std::min(earliest, slot.deadline);
            }
        }
        // With no exchange left to time, only a notification can end the wait. Each wake-up
        // rechecks everything, so a spurious one does no harm.
        if (earliest == Deadline::max()) control.wake.wait(lock);
        else control.wake.wait_until(lock, earliest);
    }
    lock.unlock();
    // The threads hold references to state and job, so they must finish before this returns.
    for (auto& thread : pool) thread->Join();
    return true;
}

}  // namespace vexor
