#include "query/query_runner.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "codec/query_builder.h"
#include "query/query_name.h"
#include "query/query_thread.h"

namespace vexor {

namespace {

struct ServersResult {
    int ticked = 0;
    bool answered = false;
    bool stopQuery = false;  // an abort, or a worker thread that could not be created
};

enum class WaitEnd { WorkerDone, TimedOut, Aborted };

// Waits for the worker's end, its time-out or an abort, whichever comes first. The flags are
// tested before the done signal, so a time-out or abort coming with the worker's end still counts.
WaitEnd WaitForWorker(QueryControl& control, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));
    bool timedOut = false;
    std::unique_lock<std::mutex> lock(control.mutex);
    while (true) {
        if (timedOut) return WaitEnd::TimedOut;
        if (control.abortRequested) return WaitEnd::Aborted;
        if (control.workerDone) return WaitEnd::WorkerDone;
        if (control.wake.wait_until(lock, deadline) == std::cv_status::timeout) timedOut = true;
    }
}

// Asks the ticked servers in list order until one answers.
ServersResult AskServers(OutputLog& log, QueryHooks& hooks, const QueryRequest& request,
                         std::span<const uint8_t> message, QueryControl& control, const ThreadStarter& startThread) {
    ServersResult result;
    for (const QueryServerRow& row : request.servers) {
        if (!row.ticked) continue;
        ++result.ticked;
        if (!row.hasEntry) continue;

        // An abort that came while no worker ran (between servers, or before the first).
        if (control.AbortRequested()) {
            log.AddOutput(LogError, u"Operation aborted");
            result.stopQuery = true;
            break;
        }

        {
            std::lock_guard<std::mutex> lock(control.mutex);
            control.workerDone = false;
        }
        auto worker = std::make_unique<CQueryThread>(log, message, row.address, [&control] {
            std::lock_guard<std::mutex> lock(control.mutex);
            control.workerDone = true;
            control.wake.notify_all();
        });
        const int timeoutSeconds = hooks.TimeoutSeconds();
        WorkerThread thread;
        CQueryThread* w = worker.get();
        hooks.WorkerBusy(true);
        const bool started = worker->Valid() && (startThread ? startThread(thread, [w] { w->Run(); })
                                                             : thread.Start([w] { w->Run(); }));
        if (!started) {
            hooks.WorkerBusy(false);
            log.AddOutput(LogError, u"Failed to create the query thread");
            result.stopQuery = true;
            break;
        }

        const WaitEnd end = WaitForWorker(control, timeoutSeconds);
        if (end != WaitEnd::WorkerDone) worker->Stop();
        thread.Join();
        // The worker has ended: the command's own rows cannot mix with its rows.
        if (end == WaitEnd::TimedOut) log.AddOutput(LogError, u"DNS request timed-out");
        if (end == WaitEnd::Aborted) log.AddOutput(LogError, u"Operation aborted");

        const bool succeeded = worker->Succeeded();
        worker.reset();
        hooks.WorkerBusy(false);
        if (succeeded) result.answered = true;
        const bool aborted = control.AbortRequested();
        if (succeeded || aborted) {
            result.stopQuery = aborted;
            break;
        }
    }
    return result;
}

}  // namespace

QueryOutcome RunQuery(OutputLog& log, QueryHooks& hooks, const QueryRequest& request, QueryControl& control,
                      const ThreadStarter& startThread) {
    QueryOutcome outcome;
    const std::u16string name = QueryNameWithSuffix(request.name, request.reverse);
    const size_t typeCount = std::min(request.tickedTypes.size(), kMaxQueryTypes);
    const std::span<const uint16_t> types(request.tickedTypes.data(), typeCount);

    hooks.ResetOutput(request.clearOutput);
    outcome.firstLine = log.AddOutput(LogTitle, u"Resolving %s...", name);

    // One message with every question, or (one per type) one message per question.
    const size_t messages = request.onePerType ? types.size() : 1;
    int ticked = 0;
    for (size_t i = 0; i < messages; ++i) {
        const std::span<const uint16_t> questions = request.onePerType ? types.subspan(i, 1) : types;
        const std::optional<std::vector<uint8_t>> message = BuildQuery(name, questions, request.recursion);
        if (!message) {
            log.AddOutput(LogError, u"Failed to create the query packet");
            outcome.packetFailed = true;
            break;
        }
        if (i == 0) hooks.QueryStarted();
        const ServersResult r = AskServers(log, hooks, request, *message, control, startThread);
        ticked = r.ticked;
        if (r.answered) outcome.answered = true;
        if (r.stopQuery || r.ticked == 0) break;
    }
    outcome.aborted = control.AbortRequested();
    outcome.noServerTicked = !outcome.packetFailed && ticked == 0;
    return outcome;
}

}  // namespace vexor
