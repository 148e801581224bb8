#include "query/query_runner.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "net/socket_address.h"
#include "present/response_report.h"
#include "query/exchange_rows.h"
#include "query/query_name.h"
#include "query/stoppable_exchange.h"
#include "query/tcp_transport.h"
#include "query/udp_transport.h"
#include "wire/idna_name.h"
#include "wire/opt_record_writer.h"
#include "wire/message.h"
#include "wire/query_builder.h"

namespace vexor {

namespace {

struct ServersResult {
    int ticked = 0;
    bool answered = false;
    bool stopQuery = false;  // an abort, or a worker thread that could not be created
};

// What one message's round of servers shares.
struct Round {
    OutputLog& log;
    QueryHooks& hooks;
    QueryControl& control;
    const ThreadStarter& startThread;
    std::span<const uint8_t> message;
    std::vector<ExchangeResult>& exchanges;  // every exchange's result, in order
    // A reply is read once into `reply`; the report and the hooks are given that message.
    Message& reply;
    ReportScratch& scratch;
};

struct Asked {
    bool answered = false;   // a whole reply was reported
    bool truncated = false;  // ... with its TC flag set: the server could not fit the whole answer
    bool stopQuery = false;  // an abort, or a worker thread that could not be created
};

bool HasTruncationFlag(const std::vector<uint8_t>& reply) { return reply.size() > 2 && (reply[2] & 0x02) != 0; }

// Runs one exchange until it ends, the deadline passes or an abort comes, and writes its rows
// from the result: "Sending query to" (unless `announce` is false) as soon as the transport has
// its socket, then the exchange's own rows, then the command's row for a time-out or an abort.
Asked RunExchange(Round& q, Transport& transport, bool announce, Deadline deadline) {
    const SocketAddress& server = transport.Server();
    q.hooks.WorkerBusy(true);
    auto opened = [&] {
        if (announce) WriteSendingRow(q.log, server, q.message.size());
    };
    WaitedExchange waited = RunStoppableExchange(transport, q.message, q.control, deadline, q.startThread, opened);
    if (waited.end == WaitEnd::NoThread) {
        q.hooks.WorkerBusy(false);
        q.log.AddOutput(LogError, u"Failed to create the query thread");
        q.exchanges.push_back(std::move(waited.result));
        return {false, false, true};
    }

    const ExchangeResult& r = q.exchanges.emplace_back(std::move(waited.result));
    if (r.Answered()) {
        WriteReceivedRow(q.log, r);
        ParseMessage(r.reply.data(), r.reply.size(), q.reply);
        ReportResponse(q.log, q.reply, q.scratch);
    } else {
        WriteFailureRow(q.log, r);
    }
    // An abort that came while those rows were written counts as one during the exchange: its
    // row follows them.
    WaitEnd end = waited.end;
    if (end == WaitEnd::Done && q.control.AbortRequested()) end = WaitEnd::Aborted;
    if (end == WaitEnd::TimedOut) q.log.AddOutput(LogError, u"DNS request timed-out");
    if (end == WaitEnd::Aborted) q.log.AddOutput(LogError, u"Operation aborted");
    if (r.Answered())
        q.hooks.ReplyReceived(ReceivedReply{server, TransportName(r.transport), r.reply, r.milliseconds, q.reply});
    q.hooks.WorkerBusy(false);
    return {r.Answered(), r.Answered() && HasTruncationFlag(r.reply), q.control.AbortRequested()};
}

// Asks one server: over UDP, then over TCP when the reply was truncated (or over TCP alone).
// Both exchanges share the server's deadline.
Asked AskServer(Round& q, const QueryRequest& request, const SocketAddress& server) {
    const int timeoutSeconds = q.hooks.TimeoutSeconds();
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));

    bool truncated = false;
    if (!request.tcpOnly) {
        UdpTransport udp(server, request.ednsPayload);
        const Asked a = RunExchange(q, udp, true, deadline);
        truncated = a.truncated;
        if (!a.answered || a.stopQuery || !truncated || !request.tcpRetry) return a;
        q.log.AddOutput(LogProgress, u"Truncated, retrying over TCP...");
    }
    // The retry has announced itself; a query over TCP alone says where it goes.
    TcpTransport tcp(server);
    return RunExchange(q, tcp, !truncated, deadline);
}

// Asks the ticked servers in list order until one answers.
ServersResult AskServers(Round& q, const QueryRequest& request) {
    ServersResult result;
    for (const QueryServerRow& row : request.servers) {
        if (!row.ticked) continue;
        ++result.ticked;
        if (!row.hasEntry) continue;

        // An abort that came while no worker ran (between servers, or before the first).
        if (q.control.AbortRequested()) {
            q.log.AddOutput(LogError, u"Operation aborted");
            result.stopQuery = true;
            break;
        }

        const Asked r = AskServer(q, request, row.address);
        if (r.answered) result.answered = true;
        if (r.answered || r.stopQuery) {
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
    Message reply;
    ReportScratch scratch;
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
        Round round{log, hooks, control, startThread, *message, outcome.exchanges, reply, scratch};
        const ServersResult r = AskServers(round, request);
        ticked = r.ticked;
        if (r.answered) outcome.answered = true;
        if (r.stopQuery || r.ticked == 0) break;
    }
    outcome.aborted = control.AbortRequested();
    outcome.noServerTicked = !outcome.packetFailed && ticked == 0;
    return outcome;
}

}  // namespace vexor
