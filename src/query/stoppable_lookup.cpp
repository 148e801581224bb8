#include "query/stoppable_lookup.h"

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "query/interrupt_relay.h"

namespace vexor {

namespace {

// What the lookup's thread shares with its waiter; it outlives the waiter when given up on.
struct LookupState {
    std::mutex mutex;              // taken before the control's, never after
    QueryControl* control;         // null once the waiter has gone
    HostLookup found;
};

}  // namespace

WaitedLookup RunStoppableLookup(const HostLookupFunction& lookup, const std::string& host, uint16_t port,
                                QueryControl& control, Deadline deadline) {
    WaitedLookup waited;
    {
        std::lock_guard<std::mutex> lock(control.mutex);
        control.workerDone = false;
    }
    auto state = std::make_shared<LookupState>();
    state->control = &control;
    try {
        std::thread([state, lookup, host, port] {
            HostLookup found = lookup(host, port);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->found = std::move(found);
            if (state->control == nullptr) return;
            std::lock_guard<std::mutex> controlLock(state->control->mutex);
            state->control->workerDone = true;
            state->control->wake.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        waited.end = WaitEnd::NoThread;
        return waited;
    }

    const InterruptRelay relay(control);
    {
        std::unique_lock<std::mutex> lock(control.mutex);
        while (true) {
            if (std::chrono::steady_clock::now() >= deadline) {
                waited.end = WaitEnd::TimedOut;
                break;
            }
            if (control.AbortGiven()) {
                waited.end = WaitEnd::Aborted;
                break;
            }
            if (control.workerDone) break;
            control.wake.wait_until(lock, deadline);
        }
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    state->control = nullptr;
    if (waited.end == WaitEnd::Done) waited.found = std::move(state->found);
    return waited;
}

}  // namespace vexor
