#include "query/query_trace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "present/response_report.h"
#include "query/exchange_rows.h"
#include "query/query_runner.h"
#include "query/query_validation.h"
#include "query/root_hints.h"
#include "query/stoppable_exchange.h"
#include "query/tcp_transport.h"
#include "query/udp_transport.h"
#include "text/text_encoding.h"
#include "wire/opt_record_writer.h"
#include "wire/presentation_text.h"
#include "wire/type_names.h"

namespace vexor {

namespace {

// Text from a file or a server in its presentation form, so that it cannot make cells.
std::u16string Shown(std::string_view text) {
    std::u16string out;
    AppendPresentationText(out, reinterpret_cast<const uint8_t*>(text.data()), text.size(), PresentationKind::CharString);
    return out;
}

std::string Milliseconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

bool Truncated(const ExchangeResult& r) { return r.Answered() && r.reply.size() > 2 && (r.reply[2] & 0x02) != 0; }

// The steps' way to the servers (UDP with the TCP retry, or TCP alone, each server within its
// time-out, an abort at once) and their rows.
class RowTraceIo : public TraceIo {
public:
    RowTraceIo(OutputLog& log, QueryHooks& hooks, const QueryRequest& request, QueryControl& control,
               QueryOutcome& outcome)
        : log_(log), hooks_(hooks), request_(request), control_(control), outcome_(outcome) {}

    ExchangeResult Ask(const SocketAddress& server, std::span<const uint8_t> message) override {
        const int timeoutSeconds = hooks_.TimeoutSeconds();
        const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));
        hooks_.WorkerBusy(true);
        ExchangeResult result;
        bool overTcp = request_.tcpOnly;
        if (!overTcp) {
            UdpTransport udp(server, payload());
            result = Run(udp, message, deadline);
            overTcp = Truncated(result) && request_.tcpRetry;
        }
        if (overTcp) {
            TcpTransport tcp(server);
            result = Run(tcp, message, deadline);
        }
        hooks_.WorkerBusy(false);
        return result;
    }

    bool AbortRequested() override { return control_.AbortRequested(); }

    void WalkStarted(const std::string& name, uint16_t type, const std::string& resolving) override {
        std::u16string typeName;
        AppendTypeName(typeName, type);
        if (resolving.empty())
            PrintMessage(log_, LogProgress, u"Following the alias to %s %s from the root", Shown(name), typeName);
        else
            PrintMessage(log_, LogProgress, u"Looking for the %s address of %s (given without glue) from the root",
                         typeName, Shown(name));
    }

    void StepDone(const TraceStep& step, const Message* reply) override {
        std::u16string row;
        if (!step.resolving.empty()) row += u"[address of " + Shown(step.resolving) + u"] ";
        const bool bad = step.kind == TraceStepKind::Error || step.kind == TraceStepKind::NoAnswer;
        if (step.asked) {
            row += Format(u"Step %u: zone %s, server %s (%S) over %S, %S ms: ", ++number_, Shown(step.zone),
                          Shown(step.serverName), ServerAddressText(step.exchange.server),
                          TransportLabel(step.exchange.transport), Milliseconds(step.milliseconds));
        } else if (!step.serverName.empty()) {
            row += Format(u"Zone %s, server %s: ", Shown(step.zone), Shown(step.serverName));
        }
        switch (step.kind) {
            case TraceStepKind::Referral: {
                row += u"referral to " + Shown(step.childZone) + u" (";
                for (size_t i = 0; i < step.childServers.size(); ++i) {
                    if (i > 0) row += u", ";
                    row += Shown(step.childServers[i]);
                }
                row += u")";
                break;
            }
            case TraceStepKind::Answer: row += u"answer"; break;
            case TraceStepKind::NoAnswer: row += u"no answer (" + Shown(step.problem) + u"), asking the next server"; break;
            case TraceStepKind::Error: row += (step.asked ? u"error: " : u"Trace stopped: ") + Shown(step.problem); break;
        }
        {
            std::lock_guard<std::mutex> lock(OutputLock());
            const int index = log_.AddText(bad ? LogError : LogHeading, row, 0);
            if (index >= 0) log_.MakeVisible(index);
        }
        if (!step.asked) return;
        if (!step.exchange.Answered()) {
            WriteFailureRow(log_, step.exchange);
            if (step.exchange.failure == ExchangeFailure::TimedOut) log_.AddOutput(LogError, u"DNS request timed-out");
            if (step.exchange.failure == ExchangeFailure::Aborted) log_.AddOutput(LogError, u"Operation aborted");
            return;
        }
        if (reply == nullptr) return;
        WriteLeftOverRow(log_, step.exchange.reply.size(), reply->End());
        if (!hooks_.ReportReply(*reply)) ReportResponse(log_, *reply, scratch_);
    }

private:
    uint16_t payload() const { return request_.ednsPayload != 0 ? request_.ednsPayload : kDefaultEdnsPayload; }

    ExchangeResult Run(Transport& transport, std::span<const uint8_t> message, Deadline deadline) {
        WaitedExchange waited = RunStoppableExchange(transport, message, control_, deadline, {});
        if (waited.end == WaitEnd::NoThread) waited.result.failure = ExchangeFailure::NoThread;
        outcome_.exchanges.push_back(waited.result);
        return std::move(waited.result);
    }

    OutputLog& log_;
    QueryHooks& hooks_;
    const QueryRequest& request_;
    QueryControl& control_;
    QueryOutcome& outcome_;
    ReportScratch scratch_;
    unsigned number_ = 0;
};

void WriteSummary(OutputLog& log, const TraceResult& trace, std::u16string_view name, uint16_t type) {
    std::u16string typeName;
    AppendTypeName(typeName, type);
    std::u16string path;
    for (const std::string& zone : trace.zones) {
        if (!path.empty()) path += u" -> ";
        path += Shown(zone);
    }
    if (path.empty()) path = u"(none)";
    unsigned asked = 0;
    for (const TraceStep& s : trace.steps) asked += s.asked ? 1 : 0;
    PrintMessage(log, LogTitle, u"Trace of %s %s: %s; %u questions in %S ms", name, typeName, path, asked,
                 Milliseconds(trace.milliseconds));
    for (const std::string& silent : trace.silent) PrintMessage(log, LogError, u"Did not answer: %s", Shown(silent));
    if (trace.answerStep < 0 && !trace.aborted) PrintMessage(log, LogError, u"The trace found no answer");
    // An abort during an exchange has its row in that step's block already.
    const bool shown = !trace.steps.empty() && trace.steps.back().exchange.failure == ExchangeFailure::Aborted;
    if (trace.aborted && !shown) PrintMessage(log, LogError, u"Operation aborted");
}

// Validates a trace's answer with records asked of the servers of each zone the walk met.
void ValidateTrace(OutputLog& log, QueryHooks& hooks, const QueryRequest& request, QueryControl& control,
                   const TrustAnchor& anchor, const TraceResult& trace,
                   QueryOutcome& outcome) {
    const TraceStep& answer = trace.steps[static_cast<size_t>(trace.answerStep)];
    Message reply;
    ParseMessage(answer.exchange.reply.data(), answer.exchange.reply.size(), reply);
    const int timeoutSeconds = hooks.TimeoutSeconds();
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));
    auto ask = [&](const SocketAddress& server, std::span<const uint8_t> message, Deadline until) -> ExchangeResult {
        ExchangeResult result;
        if (!request.tcpOnly) {
            UdpTransport udp(server, kDefaultEdnsPayload);
            result = RunStoppableExchange(udp, message, control, until, {}).result;
            if (!Truncated(result)) return result;
        }
        TcpTransport tcp(server);
        return RunStoppableExchange(tcp, message, control, until, {}).result;
    };
    TraceRecordFetcher fetcher(trace, ask, control, deadline);
    hooks.WorkerBusy(true);
    ChainOfTrust chain = ValidateAndReport(log, fetcher, anchor, reply, answer.name, answer.type,
                                           ValidationTime(request.validationTime));
    hooks.WorkerBusy(false);
    hooks.AnswerValidated(chain);
    outcome.validations.push_back(std::move(chain));
}

}  // namespace

void RunTrace(OutputLog& log, QueryHooks& hooks, const QueryRequest& request, QueryControl& control,
              std::u16string_view sentName, QueryOutcome& outcome) {
    const std::string path = request.rootHintsPath.empty() ? kDefaultRootHintsPath : request.rootHintsPath;
    const RootHints hints = ReadRootHints(path);
    if (!hints.problem.empty()) {
        PrintMessage(log, LogError, u"Cannot use the root hints file %s: %s", Shown(path), Shown(hints.problem));
        return;
    }
    PrintMessage(log, LogProgress, u"Tracing from the %u root servers of %s", static_cast<unsigned>(hints.servers.size()),
                 Shown(path));
    hooks.QueryStarted();
    TraceOptions options;
    options.klass = request.klass;
    options.ednsPayload = request.ednsPayload != 0 ? request.ednsPayload : kDefaultEdnsPayload;
    // Validation needs the signatures of each step's records.
    options.dnssecOk = request.dnssecOk || request.validate;
    std::optional<TrustAnchor> anchor;
    if (request.validate) anchor = ReadQueryTrustAnchor(log, request.trustAnchorPath);
    RowTraceIo io(log, hooks, request, control, outcome);
    const size_t typeCount = std::min(request.tickedTypes.size(), kMaxQueryTypes);
    for (size_t i = 0; i < typeCount; ++i) {
        const uint16_t type = request.tickedTypes[i];
        WriteQuestionRow(log, sentName, request.klass, type);
        TraceResult trace = TraceFromRoot(io, hints, Utf16ToUtf8(sentName), type, options);
        WriteSummary(log, trace, sentName, type);
        if (trace.answerStep >= 0) outcome.answered = true;
        if (anchor && trace.answerStep >= 0 && !trace.aborted) {
            ValidateTrace(log, hooks, request, control, *anchor, trace, outcome);
            if (control.AbortRequested()) {
                trace.aborted = true;
                log.AddOutput(LogError, u"Operation aborted");
            }
        }
        const bool aborted = trace.aborted;
        outcome.traces.push_back(std::move(trace));
        if (aborted) break;
    }
}

}  // namespace vexor
