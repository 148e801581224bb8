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
    NoThread,  // the exchange's thread or stop signal could not be made: nothing ran
};

struct WaitedExchange {
    ExchangeResult result;  // a stopped exchange says TimedOut or Aborted
    WaitEnd end = WaitEnd::Done;
};

// Runs one exchange of any transport (Open, then Exchange) on a thread of its own with a stop
// signal, and waits on the calling thread for whichever comes first: its end, the deadline or an
// abort; the last two stop it, and it is joined before this returns. The deadline and abort are
// tested before the end, so one coming with the end still counts. `opened` is called on the
// calling thread once the transport has its socket, as soon as that is known (while the exchange
// goes on), and in any case before this returns; never when it got no socket.
WaitedExchange RunStoppableExchange(Transport& transport, std::span<const uint8_t> query, QueryControl& control,
                                    Deadline deadline, const ThreadStarter& startThread,
                                    const std::function<void()>& opened);

}  // namespace vexor
