#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "query/exchange_result.h"
#include "query/query_control.h"
#include "query/transport.h"

namespace vexor {

using Deadline = std::chrono::steady_clock::time_point;

// How the wait for an exchange ended.
enum class WaitEnd {
    Done,      // the exchange ended by itself
    TimedOut,  // the deadline passed first: the exchange was stopped
    Aborted,   // an abort came first: the exchange was stopped
    NoThread,  // the worker's thread or the query's stop signal could not be made: nothing ran
};

struct WaitedExchange {
    ExchangeResult result;  // a stopped exchange says TimedOut or Aborted
    WaitEnd end = WaitEnd::Done;
};

// Runs one exchange of any transport (Open, then Exchange) on the calling thread, until whichever
// comes first: its end, the deadline or an abort; the last two stop its waits at once (the
// deadline is the stop signal's, the abort the control's). The deadline and abort are tested
// before the end, so one coming with the end still counts. `opened` is called once the
// transport has its socket, before its message goes out; never when it got no socket.
WaitedExchange RunStoppableExchange(Transport& transport, std::span<const uint8_t> query, QueryControl& control,
                                    Deadline deadline, const std::function<void()>& opened);

}  // namespace vexor
