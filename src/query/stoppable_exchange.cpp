#include "query/stoppable_exchange.h"

#include <chrono>

#include "net/socket.h"
#include "net/stop_signal.h"

namespace vexor {

WaitedExchange RunStoppableExchange(Transport& transport, std::span<const uint8_t> query, QueryControl& control,
                                    Deadline deadline, const std::function<void()>& opened) {
    WaitedExchange waited;
    if (!control.abortSignal.Valid()) {
        // Without it an abort could not end the waits: nothing is sent.
        waited.result.server = transport.Server();
        waited.result.transport = transport.Kind();
        waited.result.failure = ExchangeFailure::NoThread;
        if (control.abortSignalError != 0) waited.result.errorText = SystemErrorText(control.abortSignalError);
        waited.end = WaitEnd::NoThread;
        return waited;
    }
    ExchangeResult result = transport.Open();
    if (result.Answered()) {
        if (opened) opened();
        // Given by an abort, or by the clock at the deadline.
        const StopSignal stop(control.abortSignal, deadline);
        result = transport.Exchange(query, stop);
    }
    // The rows written for `opened` take time, and an exchange that ended after its deadline
    // meanwhile still timed out (a time-out of 0 always does).
    if (std::chrono::steady_clock::now() >= deadline) waited.end = WaitEnd::TimedOut;
    else if (control.AbortRequested()) waited.end = WaitEnd::Aborted;
    waited.result = std::move(result);
    if (waited.result.failure == ExchangeFailure::Stopped)
        waited.result.failure = waited.end == WaitEnd::Aborted ? ExchangeFailure::Aborted : ExchangeFailure::TimedOut;
    return waited;
}

}  // namespace vexor
