#include "query/query_runner.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "wire/idna_name.h"
#include "wire/opt_record_writer.h"
#include "wire/query_builder.h"
#include "query/query_name.h"
#include "query/query_thread.h"
#include "net/socket_address.h"
#include "query/tcp_query_thread.h"

namespace vexor {

namespace {

struct ServersResult {
    int ticked = 0;
    bool answered = false;
    bool stopQuery = false;  // an abort, or a worker thread that could not be created
};

enum class WaitEnd { WorkerDone, TimedOut, Aborted };

using Deadline = std::chrono::steady_clock::time_point;

// Waits for the worker's end, its time-out or an abort, whichever comes first. The flags are
// tested before the done signal, so a time-out or abort coming with the worker's end still counts.
WaitEnd WaitForWorker(QueryControl& control, Deadline deadline) {
    bool timedOut = false;
    std::unique_lock<std::mutex> lock(control.mutex);
    while (true) {
        if (timedOut) return WaitEnd::TimedOut;
        if (control.abortRequested) return WaitEnd::Aborted;
        if (control.workerDone) return WaitEnd::WorkerDone;
        if (control.wake.wait_until(lock, deadline) == std::cv_status::timeout) timedOut = true;
    }
}

struct Exchange {
    bool succeeded = false;  // a whole reply was reported
    bool stopQuery = false;  // an abort, or a worker thread that could not be created
};

// Runs one worker (UDP or TCP) on its own thread until it ends, the deadline passes or an abort
// comes, and writes the command's own row for the last two. `afterRun` reads what it needs of
// the worker once its thread has ended.
template <typename Worker, typename AfterRun>
Exchange RunWorker(OutputLog& log, QueryHooks& hooks, QueryControl& control, const ThreadStarter& startThread,
                   Deadline deadline, Worker& worker, AfterRun&& afterRun) {
    WorkerThread thread;
    Worker* w = &worker;
    hooks.WorkerBusy(true);
    const bool started = worker.Valid() && (startThread ? startThread(thread, [w] { w->Run(); })
                                                        : thread.Start([w] { w->Run(); }));
    if (!started) {
        hooks.WorkerBusy(false);
        log.AddOutput(LogError, u"Failed to create the query thread");
        return {false, true};
    }

    const WaitEnd end = WaitForWorker(control, deadline);
    if (end != WaitEnd::WorkerDone) worker.Stop();
    thread.Join();
    // The worker has ended: the command's own rows cannot mix with its rows.
    if (end == WaitEnd::TimedOut) log.AddOutput(LogError, u"DNS request timed-out");
    if (end == WaitEnd::Aborted) log.AddOutput(LogError, u"Operation aborted");
    afterRun(worker);
    hooks.WorkerBusy(false);
    return {worker.Succeeded(), control.AbortRequested()};
}

// Asks one server: over UDP, then over TCP when the reply was truncated (or over TCP alone).
// Both exchanges share the server's deadline.
Exchange AskServer(OutputLog& log, QueryHooks& hooks, const QueryRequest& request, std::span<const uint8_t> message,
                   const SocketAddress& server, QueryControl& control, const ThreadStarter& startThread) {
    auto workerDone = [&control] {
        std::lock_guard<std::mutex> lock(control.mutex);
        control.workerDone = true;
        control.wake.notify_all();
    };
    auto resetDone = [&control] {
        std::lock_guard<std::mutex> lock(control.mutex);
        control.workerDone = false;
    };
    const int timeoutSeconds = hooks.TimeoutSeconds();
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));

    bool truncated = false;
    if (!request.tcpOnly) {
        resetDone();
        CQueryThread udp(log, message, server, workerDone);
        if (request.ednsPayload != 0) udp.SetReplyBufferSize(request.ednsPayload);
        const Exchange r = RunWorker(log, hooks, control, startThread, deadline, udp, [&](const CQueryThread& w) {
            truncated = w.Truncated();
            if (w.Succeeded()) hooks.ReplyReceived(ReceivedReply{server, "udp", w.Reply(), w.ReplyMilliseconds()});
        });
        if (!r.succeeded || r.stopQuery || !truncated || !request.tcpRetry) return r;
        log.AddOutput(LogProgress, u"Truncated, retrying over TCP...");
    }

    resetDone();
    CTcpQueryThread tcp(log, message, server, !truncated, workerDone);
    return RunWorker(log, hooks, control, startThread, deadline, tcp, [&](const CTcpQueryThread& w) {
        if (w.Succeeded()) hooks.ReplyReceived(ReceivedReply{server, "tcp", w.Reply(), w.ReplyMilliseconds()});
    });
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

        const Exchange r = AskServer(log, hooks, request, message, row.address, control, startThread);
        if (r.succeeded) result.answered = true;
        if (r.succeeded || r.stopQuery) {
            result.stopQuery = r.stopQuery;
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
    // The title shows the name as typed; the message carries its IDNA form.
    const AsciiName ascii = ToAsciiName(request.name);
    const std::u16string sent = QueryNameWithSuffix(ascii.name, request.reverse);
    const size_t typeCount = std::min(request.tickedTypes.size(), kMaxQueryTypes);
    const std::span<const uint16_t> types(request.tickedTypes.data(), typeCount);

    hooks.ResetOutput(request.clearOutput);
    outcome.firstLine = log.AddOutput(LogTitle, u"Resolving %s...", name);

    // One message with every question, or (one per type) one message per question.
    const size_t messages = request.onePerType ? types.size() : 1;
    int ticked = 0;
    for (size_t i = 0; i < messages; ++i) {
        const std::span<const uint16_t> questions = request.onePerType ? types.subspan(i, 1) : types;
        std::optional<std::vector<uint8_t>> message;
        if (ascii.ok) message = BuildQuery(sent, questions, request.recursion);
        if (message && request.ednsPayload != 0 && !AppendOptRecord(*message, request.ednsPayload, request.dnssecOk))
            message.reset();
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
