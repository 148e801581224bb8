#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

#include "output/output_log.h"
#include "query/query_command.h"
#include "query/worker_thread.h"

namespace vexor {

// The most type codes one query takes.
inline constexpr size_t kMaxQueryTypes = 62;

// What the running query shares with whoever may stop it. Every field is guarded by `mutex`;
// `wake` is notified on each change.
struct QueryControl {
    std::mutex mutex;
    std::condition_variable wake;
    bool abortRequested = false;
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

// Runs one whole query on the calling thread, from the title row to the last server asked.
// The request has been validated. Does not call hooks.QueryFinished.
QueryOutcome RunQuery(OutputLog& log, QueryHooks& hooks, const QueryRequest& request, QueryControl& control,
                      const ThreadStarter& startThread = {});

}  // namespace vexor
