#pragma once
#include <cstddef>
#include <functional>
#include <span>

#include "query/query_control.h"
#include "query/stoppable_exchange.h"
#include "query/transport.h"

namespace vexor {

// The most threads a comparison runs its servers on, however many servers it has.
inline constexpr size_t kComparePoolThreads = 16;

// One exchange run by the pool: as RunStoppableExchange gives it, and whether the transport was
// opened (its message went out, or would have).
struct PooledExchange {
    ExchangeResult result;  // a stopped exchange says TimedOut or Aborted
    WaitEnd end = WaitEnd::Done;
    bool opened = false;
};

// Runs one exchange on a pool thread while the pool's waiter watches its deadline and the abort.
class PoolExchanger {
public:
    virtual ~PoolExchanger() = default;
    // Open, then Exchange, on the calling (pool) thread; stopped when the deadline passes or an
    // abort comes. An abort or a passed deadline before the start sends nothing.
    virtual PooledExchange Run(Transport& transport, std::span<const uint8_t> query, Deadline deadline) = 0;
};

// A job: everything one server's asks need, run on a pool thread.
using PoolJob = std::function<void(size_t index, PoolExchanger& exchanger)>;
// Called on the waiting thread for each job in index order, as soon as it and every job before
// it have ended, while later ones go on.
using JobEnded = std::function<void(size_t index)>;

// Runs jobs 0 .. count-1 on at most `threads` threads (a job at a time each) and waits on the
// calling thread, which stops each exchange at its own deadline and every exchange on an abort:
// no thread per exchange, and one slow server never holds another's time. An abort still runs
// the remaining jobs (they see it and send nothing), so every job ends. False, with the system's
// error number, when not one thread could be made: then no job ran.
bool RunComparePool(QueryControl& control, size_t count, size_t threads, const PoolJob& job, const JobEnded& ended,
                    int& startError);

}  // namespace vexor
