/*
 * Puts one question to several servers side by side and reports each outcome, then how the answers
 * group. The calling thread picks the ticked servers, looks up encrypted hosts and loads the trust
 * before the pool starts. Pool jobs then fill one Asked each, without a lock, since no two jobs
 * share one. As jobs end, the calling thread turns each Asked into log rows and a ComparedServer,
 * in list order. The look-ups must come first because the asks expect a ready transport or a
 * recorded problem.
 */
#include "query/compare_runner.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "net/host_lookup.h"
#include "net/socket.h"
#include "net/socket_address.h"
#include "net/tls_trust.h"
#include "present/comparison_rows.h"
#include "present/response_report.h"
#include "query/answer_groups.h"
#include "query/compare_pool.h"
#include "query/exchange_rows.h"
#include "query/https_transport.h"
#include "query/stoppable_lookup.h"
#include "query/tcp_transport.h"
#include "query/tls_transport.h"
#include "query/udp_transport.h"
#include "text/text_encoding.h"
#include "wire/message.h"
#include "wire/tsig.h"

namespace vexor {

namespace {

// One ask of one server: its exchanges in order (UDP, then TCP after a truncated reply).
struct Ask {
    std::vector<PooledExchange> exchanges;
    bool retried = false;  // the first reply was truncated and TCP followed

    WaitEnd End() const { return exchanges.empty() ? WaitEnd::Done : exchanges.back().end; }
    bool Answered() const {
        return !exchanges.empty() && End() == WaitEnd::Done && exchanges.back().result.Answered();
    }
    // Adds up all exchanges: 12000 us over UDP and 30500 us over TCP give 42.5.
    double Milliseconds() const {
        uint64_t us = 0;
        for (const PooledExchange& e : exchanges) us += e.result.microseconds;
        return static_cast<double>(us) / 1000.0;
    }
};

// A ticked server and what its asks gave.
struct Asked {
    size_t row = 0;  // in the request's server list
    int timeoutSeconds = 0;
    // An encrypted server: its addresses (looked up before the asks), why it has none, and its
    // connection, reused by its asks.
    std::vector<SocketAddress> addresses;
    std::string lookupProblem;
    std::unique_ptr<Transport> transport;
    Ask shown;  // its first answered ask, else its first
    bool hasShown = false;
    std::vector<double> samples;
};

Deadline DeadlineIn(int seconds) { return std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 0)); }

// Tests the TC bit in the third byte of the DNS header: 0x83 & 0x02 is 2, so truncated, while 0x81
// & 0x02 is 0. A reply too short to hold that byte counts as not truncated.
bool Truncated(const ExchangeResult& r) { return r.reply.size() > 2 && (r.reply[2] & 0x02) != 0; }

// Makes one ask on a pool thread. A single deadline, set at the start, covers the whole ask, so a
// TCP retry gets only the time UDP left over: with 5 seconds and a truncated reply after 2, TCP
// has 3.
Ask AskOnce(const QueryRequest& request, const CompareMessage& m, Asked& s, PoolExchanger& exchanger) {
    Ask ask;
    const Deadline deadline = DeadlineIn(s.timeoutSeconds);
    const QueryServerRow& row = request.servers[s.row];
    if (row.form.Encrypted()) {
        if (!s.transport) {
            // Looked up without an address: the failure stands for the ask.
            PooledExchange failed;
            failed.result.transport = row.form.scheme == ServerScheme::Tls ? TransportKind::Tls : TransportKind::Https;
            failed.result.failure = ExchangeFailure::LookupFailed;
            failed.result.subject = row.form.host;
            failed.result.errorText = s.lookupProblem;
            ask.exchanges.push_back(std::move(failed));
            return ask;
        }
        ask.exchanges.push_back(exchanger.Run(*s.transport, m.padded, deadline));
        return ask;
    }
    if (!request.tcpOnly) {
        UdpTransport udp(row.address, request.ednsPayload);
        ask.exchanges.push_back(exchanger.Run(udp, m.message, deadline));
        const PooledExchange& first = ask.exchanges.back();
        // TCP follows only a truncated reply that came in time, and only if the request allows the
        // retry; anything else is this ask's outcome.
        if (first.end != WaitEnd::Done || !first.result.Answered() || !Truncated(first.result) || !request.tcpRetry)
            return ask;
        ask.retried = true;
    }
    TcpTransport tcp(row.address);
    ask.exchanges.push_back(exchanger.Run(tcp, m.message, deadline));
    return ask;
}

void AskSeries(const QueryRequest& request, const CompareMessage& m, QueryControl& control, Asked& s,
               PoolExchanger& exchanger) {
    // Bounds the count to 1..kMaxRepeat, so a server is asked at least once even for 0.
    const int repeat = std::clamp(request.repeat, 1, kMaxRepeat);
    for (int n = 0; n < repeat; ++n) {
        // The first ask goes ahead even after an abort, so there is an outcome to show; its
        // exchange then ends as Aborted, unsent.
        if (n > 0 && control.AbortRequested()) break;
        Ask ask = AskOnce(request, m, s, exchanger);
        if (ask.Answered()) s.samples.push_back(ask.Milliseconds());
        // Read before the move below empties the ask.
        const bool stop = ask.End() == WaitEnd::Aborted || ask.End() == WaitEnd::NoThread;
        // Replaced at most once, by the first answered ask: time-out, answer, answer shows the
        // second and leaves two samples.
        if (!s.hasShown || (!s.shown.Answered() && ask.Answered())) {
            s.shown = std::move(ask);
            s.hasShown = true;
        }
        if (stop) break;
    }
}

// Looks an encrypted server's host name up (within its time-out, an abort ending it) and makes
// its transport; false when the query is to stop.
bool PrepareEncrypted(QueryHooks& hooks, QueryControl& control, const QueryRequest& request,
                      std::shared_ptr<TlsTrust>& trust, Asked& s) {
    const ServerForm& form = request.servers[s.row].form;
    if (form.address) {
        s.addresses.push_back(*form.address);
    } else {
        hooks.WorkerBusy(true);
        WaitedLookup waited = RunStoppableLookup(LookUpHost, form.host, form.port, control, DeadlineIn(s.timeoutSeconds));
        hooks.WorkerBusy(false);
        if (waited.end == WaitEnd::Aborted || waited.end == WaitEnd::NoThread) return false;
        if (waited.end == WaitEnd::TimedOut) s.lookupProblem = "the look-up timed out";
        s.addresses = std::move(waited.found.addresses);
        // The time-out text is kept over whatever the look-up left.
        if (s.lookupProblem.empty()) s.lookupProblem = std::move(waited.found.problem);
    }
    // Having no address is this server's failure, not the query's: the transport stays null and
    // AskOnce reports lookupProblem.
    if (s.addresses.empty()) return true;
    // Made for the first encrypted server that needs it and shared by the rest.
    if (!trust) trust = std::make_shared<TlsTrust>(request.caFile);
    TlsPeer peer{request.tlsName.empty() ? form.host : request.tlsName, trust};
    if (form.scheme == ServerScheme::Tls) {
        s.transport = std::make_unique<TlsTransport>(s.addresses, std::move(peer));
    } else {
        std::string authority = UrlHostText(form);
        // A port other than the default is spelled out, as in host:8443.
        if (form.port != kHttpsPort) authority += ':' + std::to_string(form.port);
        s.transport = std::make_unique<HttpsTransport>(s.addresses, std::move(peer), std::move(authority), form.path);
    }
    return true;
}

// The text of the error row a failed exchange gets.
std::string FailureText(const ExchangeResult& r) {
    // Writes the row to a throwaway log and reads it back, so the comparison's error text can't
    // drift from the logged one.
    OutputLog scratch;
    WriteFailureRow(scratch, r);
    return scratch.Size() > 0 ? Utf16ToUtf8(scratch.Row(0).text) : std::string();
}

// Writes one server's rows as a lone query writes them and fills in what the comparison shows.
void WriteServerRows(OutputLog& log, QueryHooks& hooks, const QueryRequest& request, const CompareMessage& m,
                     const Asked& s, ComparedServer& out, Message& reply, ReportScratch& scratch,
                     std::vector<ExchangeResult>& exchanges, std::optional<AnswerSet>& answer) {
    // Runs on the calling thread, once per server. Goes through the shown ask's exchanges in
    // order; each may write rows, but only the last one can set an answer, so a truncated UDP
    // reply that TCP followed is reported without counting as the outcome.
    const QueryServerRow& row = request.servers[s.row];
    const bool encrypted = row.form.Encrypted();
    out.shownAs = encrypted ? ServerFormUrl(row.form) : ServerAddressText(row.address);
    out.server = encrypted ? (row.form.address ? ServerAddressText(*row.form.address) : row.form.host) : out.shownAs;
    out.port = encrypted ? row.form.port : SocketPort(row.address);
    out.samples = s.samples;
    // Encrypted servers were sent the padded message, so its size and MAC are the ones to use.
    const std::span<const uint8_t> sent = encrypted ? m.padded : m.message;
    const std::span<const uint8_t> mac = encrypted ? m.paddedMac : m.mac;

    const Ask& ask = s.shown;
    for (size_t k = 0; k < ask.exchanges.size(); ++k) {
        const PooledExchange& e = ask.exchanges[k];
        const ExchangeResult& r = e.result;
        exchanges.push_back(r);
        out.transport = r.transport;
        if (k == 0 && e.opened) WriteSendingRow(log, out.shownAs, sent.size());
        if (r.Answered()) {
            WriteReceivedRow(log, r);
            ParseMessage(r.reply.data(), r.reply.size(), reply);
            WriteLeftOverRow(log, r.reply.size(), reply.End());
            if (!hooks.ReportReply(reply)) ReportResponse(log, reply, scratch);
            bool rejected = false;
            if (request.tsig) {
                TsigVerifier verifier(*request.tsig, std::vector<uint8_t>(mac.begin(), mac.end()));
                const TsigCheck check = verifier.Check(r.reply, TsigNow());
                // Remembers the log's size in case WriteTsigRow adds no row; only a row it added
                // supplies the error text.
                const size_t before = log.Size();
                WriteTsigRow(log, check, verifier.Error());
                rejected = check != TsigCheck::Verified && check != TsigCheck::Unsigned;
                if (rejected && log.Size() > before) out.error = Utf16ToUtf8(log.Row(before).text);
            }
            if (k == 0 && ask.retried) log.AddOutput(LogProgress, u"Truncated, retrying over TCP...");
            // Needs the final exchange to have ended by itself: a reply that came after the
            // deadline is logged, but gives no answer set.
            if (k + 1 == ask.exchanges.size() && e.end == WaitEnd::Done) {
                out.status = rejected ? ServerStatus::Failed : ServerStatus::Answered;
                if (!rejected) {
                    out.rcode = reply.HasHeader() ? reply.Header().Rcode() : 0;
                    out.reply = r.reply;
                    answer = AnswerSetOf(reply);
                    hooks.ReplyReceived(ReceivedReply{r.server, TransportName(r.transport), r.reply, r.milliseconds, reply});
                }
            }
        } else {
            WriteFailureRow(log, r);
            out.status = ServerStatus::Failed;
            out.error = FailureText(r);
        }
        // How the exchange ended overrides the status set above, so a failure caused by a stop is
        // shown as a time-out or an abort.
        if (e.end == WaitEnd::TimedOut) {
            log.AddOutput(LogError, u"DNS request timed-out");
            out.status = ServerStatus::TimedOut;
        } else if (e.end == WaitEnd::Aborted) {
            log.AddOutput(LogError, u"Operation aborted");
            out.status = ServerStatus::Aborted;
        } else if (e.end == WaitEnd::NoThread) {
            out.status = ServerStatus::Failed;
            out.error = r.errorText.empty() ? "Failed to create the query thread"
                                            : "Failed to create the query thread: " + r.errorText;
            log.AddText(LogError, Utf8ToUtf16(out.error), 0);
        }
    }
}

}  // namespace

CompareRound CompareServers(OutputLog& log, QueryHooks& hooks, QueryControl& control, const QueryRequest& request,
                            const CompareMessage& m, std::vector<ExchangeResult>& exchanges) {
    CompareRound round;
    std::vector<Asked> servers;
    for (size_t i = 0; i < request.servers.size(); ++i) {
        const QueryServerRow& row = request.servers[i];
        if (!row.ticked) continue;
        ++round.ticked;
        if (!row.hasEntry) continue;
        Asked s;
        s.row = i;
        // Read here, on the command's thread, as a lone query reads it for each server.
        s.timeoutSeconds = hooks.TimeoutSeconds();
        servers.push_back(std::move(s));
    }
    if (servers.empty()) return round;
    if (control.AbortRequested()) {
        log.AddOutput(LogError, u"Operation aborted");
        round.stopQuery = true;
        return round;
    }
    WriteQuestionRow(log, m.sentName, m.klass, m.type);

    std::shared_ptr<TlsTrust> trust;
    for (Asked& s : servers) {
        if (!request.servers[s.row].form.Encrypted()) continue;
        // Look-ups run one after another on this thread; their time isn't taken from the asks,
        // whose deadlines start later.
        if (!PrepareEncrypted(hooks, control, request, trust, s)) {
            log.AddOutput(LogError, u"Operation aborted");
            round.stopQuery = true;
            return round;
        }
    }

    // The trusted certificates are read once, here: the encrypted servers' exchanges run at once
    // on the pool's threads, and each then only reads what this load left.
    if (trust) trust->Load();

    Comparison comparison;
    comparison.name = std::u16string(m.sentName);
    comparison.type = m.type;
    comparison.klass = m.klass;
    comparison.repeat = std::clamp(request.repeat, 1, kMaxRepeat);
    // Sized before the pool starts, so servers[i], comparison.servers[i] and answers[i] belong
    // together and references to them stay valid.
    comparison.servers.resize(servers.size());
    std::vector<std::optional<AnswerSet>> answers(servers.size());
    // One reply and one scratch serve all servers, as the rows are written one server at a time on
    // this thread.
    Message reply;
    ReportScratch scratch;

    // Runs on pool threads, each job changing only its own element of servers; ended below runs on
    // this thread.
    auto job = [&](size_t index, PoolExchanger& exchanger) { AskSeries(request, m, control, servers[index], exchanger); };
    auto ended = [&](size_t index) {
        WriteServerRows(log, hooks, request, m, servers[index], comparison.servers[index], reply, scratch, exchanges,
                        answers[index]);
    };
    hooks.WorkerBusy(true);
    int startError = 0;
    const bool ran = RunComparePool(control, servers.size(), kComparePoolThreads, job, ended, startError);
    hooks.WorkerBusy(false);
    if (!ran) {
        if (startError != 0) log.AddOutput(LogError, u"Failed to create the query thread: %S", SystemErrorText(startError));
        else log.AddOutput(LogError, u"Failed to create the query thread");
        round.stopQuery = true;
        return round;
    }

    // Servers without an answer hold an empty optional, so they join no group and keep group -1.
    comparison.groups = GroupAnswerSets(answers);
    for (size_t g = 0; g < comparison.groups.size(); ++g)
        for (size_t index : comparison.groups[g]) comparison.servers[index].group = static_cast<int>(g);
    round.answered = !comparison.groups.empty();
    // An abort while the pool ran still gets its comparison rows; it only sets stopQuery.
    round.stopQuery = control.AbortRequested();
    WriteComparisonRows(log, comparison);
    hooks.ComparisonMade(comparison);
    return round;
}

}  // namespace vexor
