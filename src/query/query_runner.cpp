#include "query/query_runner.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <sys/socket.h>

#include "net/host_lookup.h"
#include "net/socket_address.h"
#include "net/tls_trust.h"
#include "present/response_report.h"
#include "query/compare_runner.h"
#include "query/exchange_rows.h"
#include "query/https_transport.h"
#include "query/query_name.h"
#include "query/query_trace.h"
#include "query/query_validation.h"
#include "query/stoppable_exchange.h"
#include "query/stoppable_lookup.h"
#include "query/tcp_transport.h"
#include "query/tls_transport.h"
#include "query/transfer_transport.h"
#include "query/udp_transport.h"
#include "wire/edns_padding.h"
#include "wire/idna_name.h"
#include "wire/opt_record_writer.h"
#include "wire/message.h"
#include "wire/name_text.h"
#include "wire/query_builder.h"
#include "text/text_encoding.h"
#include "wire/transfer_progress.h"
#include "wire/tsig.h"

namespace vexor {

namespace {

// How far the time a signature was made may be from the receiver's clock (RFC 8945 recommends 300).
constexpr uint16_t kTsigFudge = 300;

struct ServersResult {
    int ticked = 0;
    bool answered = false;
    bool stopQuery = false;  // an abort, or a stop signal that could not be made
};

// An encrypted server of the query: its address, looked up once, and its connection, made by
// the query's first message to it and reused by the later ones.
struct EncryptedServer {
    bool lookedUp = false;
    std::vector<SocketAddress> addresses;  // the one written, or those the name has
    std::string lookupProblem;
    std::unique_ptr<EncryptedTransport> transport;
    std::string shownAs;  // how the rows name it
};

// What the servers of a whole query share across its messages.
struct QueryServers {
    std::vector<EncryptedServer> encrypted;  // by row of the request's server list
    std::shared_ptr<TlsTrust> trust;         // read by the first encrypted exchange
};

// What one message's round of servers shares.
struct Round {
    OutputLog& log;
    QueryHooks& hooks;
    QueryControl& control;
    std::span<const uint8_t> message;        // as UDP and TCP carry it
    std::span<const uint8_t> padded;         // as TLS and HTTPS carry it: with the Padding option
    std::vector<ExchangeResult>& exchanges;  // every exchange's result, in order
    QueryServers& servers;
    // A reply is read once into `reply`; the report and the hooks are given that message.
    Message& reply;
    ReportScratch& scratch;
    // With a TSIG key: the MACs of `message` and `padded` as signed, which the replies' cover.
    std::span<const uint8_t> mac;
    std::span<const uint8_t> paddedMac;
    uint16_t transferType = 0;  // AXFR or IXFR: the message asks for a zone transfer
    // The question rows, written before the first server is asked.
    std::u16string_view sentName;
    std::span<const uint16_t> questions;
    uint16_t klass = 1;
    // With validation: the trust anchor, and where the verdicts go.
    const TrustAnchor* anchor = nullptr;
    int64_t validationTime = 0;
    std::vector<ChainOfTrust>* validations = nullptr;
};

// What a reply is checked for beyond answering the query: its signature, and where a zone
// transfer stands.
struct ReplyChecks {
    TsigVerifier* tsig = nullptr;
    TransferProgress* transfer = nullptr;
};

struct Asked {
    bool answered = false;   // a whole reply was reported
    bool truncated = false;  // ... with its TC flag set: the server could not fit the whole answer
    bool stopQuery = false;  // an abort, or a stop signal that could not be made
    bool rejected = false;   // the reply came but its signature did not check out (its row written)
    TransferProgress::Step step = TransferProgress::Step::More;  // a zone transfer's, after this reply
};

bool HasTruncationFlag(const std::vector<uint8_t>& reply) { return reply.size() > 2 && (reply[2] & 0x02) != 0; }

// Runs one exchange until it ends, the deadline passes or an abort comes, and writes its rows
// from the result: "Sending query to <shownAs>" (unless it is null) as soon as the transport has
// its socket, then the exchange's own rows, then the command's row for a time-out or an abort.
Asked RunExchange(Round& q, Transport& transport, std::span<const uint8_t> message, const std::string* shownAs,
                  Deadline deadline, ReplyChecks checks = {}) {
    q.hooks.WorkerBusy(true);
    auto opened = [&] {
        if (shownAs != nullptr) WriteSendingRow(q.log, *shownAs, message.size());
    };
    WaitedExchange waited = RunStoppableExchange(transport, message, q.control, deadline, opened);
    if (waited.end == WaitEnd::NoThread) {
        q.hooks.WorkerBusy(false);
        if (waited.result.errorText.empty()) q.log.AddOutput(LogError, u"Failed to create the query thread");
        else q.log.AddOutput(LogError, u"Failed to create the query thread: %S", waited.result.errorText);
        q.exchanges.push_back(std::move(waited.result));
        return {false, false, true};
    }

    const ExchangeResult& r = q.exchanges.emplace_back(std::move(waited.result));
    bool rejected = false;
    TransferProgress::Step step = TransferProgress::Step::More;
    size_t firstRecordIndex = 0;
    if (r.Answered()) {
        WriteReceivedRow(q.log, r);
        ParseMessage(r.reply.data(), r.reply.size(), q.reply);
        WriteLeftOverRow(q.log, r.reply.size(), q.reply.End());
        if (!q.hooks.ReportReply(q.reply)) ReportResponse(q.log, q.reply, q.scratch);
        if (checks.tsig != nullptr) {
            const TsigCheck check = checks.tsig->Check(r.reply, TsigNow());
            WriteTsigRow(q.log, check, checks.tsig->Error());
            rejected = check != TsigCheck::Verified && check != TsigCheck::Unsigned;
        }
        if (checks.transfer != nullptr && !rejected) {
            firstRecordIndex = checks.transfer->Records();
            step = checks.transfer->Take(q.reply);
        }
    } else {
        WriteFailureRow(q.log, r);
    }
    // An abort that came while those rows were written counts as one during the exchange: its
    // row follows them.
    WaitEnd end = waited.end;
    if (end == WaitEnd::Done && q.control.AbortRequested()) end = WaitEnd::Aborted;
    if (end == WaitEnd::TimedOut) q.log.AddOutput(LogError, u"DNS request timed-out");
    if (end == WaitEnd::Aborted) q.log.AddOutput(LogError, u"Operation aborted");
    if (r.Answered() && !rejected) {
        ReceivedReply received{r.server, TransportName(r.transport), r.reply, r.milliseconds, q.reply};
        if (checks.transfer != nullptr) {
            received.transferType = q.transferType;
            received.firstRecordIndex = firstRecordIndex;
            received.closingSoaIndex = checks.transfer->ClosingSoaIndex();
        }
        q.hooks.ReplyReceived(received);
    }
    q.hooks.WorkerBusy(false);
    Asked asked{r.Answered() && !rejected, r.Answered() && HasTruncationFlag(r.reply), q.control.AbortRequested()};
    asked.rejected = rejected;
    asked.step = step;
    return asked;
}

// A verifier of the replies to the message as sent to one server: none without a key.
std::optional<TsigVerifier> NewVerifier(const Round& q, const QueryRequest& request, bool padded) {
    if (!request.tsig) return std::nullopt;
    const std::span<const uint8_t> mac = padded ? q.paddedMac : q.mac;
    return TsigVerifier(*request.tsig, std::vector<uint8_t>(mac.begin(), mac.end()));
}

Deadline ServerDeadline(Round& q) {
    const int timeoutSeconds = q.hooks.TimeoutSeconds();
    return std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));
}

// Asks one server: over UDP, then over TCP when the reply was truncated (or over TCP alone).
// Both exchanges share the server's deadline.
Asked AskServer(Round& q, const QueryRequest& request, const SocketAddress& server) {
    const Deadline deadline = ServerDeadline(q);
    const std::string shownAs = ServerAddressText(server);

    bool truncated = false;
    std::optional<TsigVerifier> verifier = NewVerifier(q, request, false);
    if (!request.tcpOnly) {
        UdpTransport udp(server, request.validate && request.ednsPayload == 0 ? kDefaultEdnsPayload : request.ednsPayload);
        const Asked a = RunExchange(q, udp, q.message, &shownAs, deadline, {verifier ? &*verifier : nullptr, nullptr});
        truncated = a.truncated;
        if (!a.answered || a.stopQuery || !truncated || !request.tcpRetry) return a;
        q.log.AddOutput(LogProgress, u"Truncated, retrying over TCP...");
    }
    // The retry has announced itself; a query over TCP alone says where it goes.
    verifier = NewVerifier(q, request, false);
    TcpTransport tcp(server);
    return RunExchange(q, tcp, q.message, truncated ? nullptr : &shownAs, deadline,
                       {verifier ? &*verifier : nullptr, nullptr});
}

// Looks an encrypted server's host name up once per query, within the server's time-out; false,
// with its error row, when it has no address, and then `stopped` says whether the query ends
// (an abort).
bool LookedUp(Round& q, const QueryRequest& request, size_t index, TransportKind kind, Deadline deadline,
              Asked& stopped) {
    const ServerForm& form = request.servers[index].form;
    EncryptedServer& e = q.servers.encrypted[index];
    if (!e.lookedUp) {
        if (form.address) {
            e.addresses.push_back(*form.address);
        } else {
            // Within the server's time-out, and an abort ends it at once.
            q.hooks.WorkerBusy(true);
            WaitedLookup waited = RunStoppableLookup(LookUpHost, form.host, form.port, q.control, deadline);
            q.hooks.WorkerBusy(false);
            switch (waited.end) {
                case WaitEnd::Done: break;
                case WaitEnd::TimedOut: q.log.AddOutput(LogError, u"DNS request timed-out"); return false;
                case WaitEnd::Aborted:
                    q.log.AddOutput(LogError, u"Operation aborted");
                    stopped.stopQuery = true;
                    return false;
                case WaitEnd::NoThread:
                    q.log.AddOutput(LogError, u"Failed to create the query thread");
                    stopped.stopQuery = true;
                    return false;
            }
            e.addresses = std::move(waited.found.addresses);
            e.lookupProblem = std::move(waited.found.problem);
            if (request.family != 0) {
                std::erase_if(e.addresses, [&](const SocketAddress& a) { return a.Family() != request.family; });
                if (e.addresses.empty() && e.lookupProblem.empty())
                    e.lookupProblem = request.family == AF_INET ? "it has no IPv4 address" : "it has no IPv6 address";
            }
        }
        e.lookedUp = true;
    }
    if (!e.addresses.empty()) return true;
    ExchangeResult& r = q.exchanges.emplace_back();
    r.transport = kind;
    r.failure = ExchangeFailure::LookupFailed;
    r.subject = form.host;
    r.errorText = e.lookupProblem;
    WriteFailureRow(q.log, r);
    return false;
}

TlsPeer PeerOf(Round& q, const QueryRequest& request, const ServerForm& form) {
    if (!q.servers.trust) q.servers.trust = std::make_shared<TlsTrust>(request.caFile);
    return TlsPeer{request.tlsName.empty() ? form.host : request.tlsName, q.servers.trust};
}

// Asks a tls:// or https:// server over its connection, made when the query first needs it.
// A host name is looked up first, here on the command's thread; a name without an address gets
// its error row for each message.
Asked AskEncryptedServer(Round& q, const QueryRequest& request, size_t index) {
    const ServerForm& form = request.servers[index].form;
    const TransportKind kind = form.scheme == ServerScheme::Tls ? TransportKind::Tls : TransportKind::Https;
    EncryptedServer& e = q.servers.encrypted[index];
    const Deadline deadline = ServerDeadline(q);
    Asked stopped;
    if (!LookedUp(q, request, index, kind, deadline, stopped)) return stopped;
    if (!e.transport) {
        TlsPeer peer = PeerOf(q, request, form);
        if (kind == TransportKind::Tls) {
            e.transport = std::make_unique<TlsTransport>(e.addresses, std::move(peer));
        } else {
            std::string authority = UrlHostText(form);
            if (form.port != kHttpsPort) {
                authority += ':';
                authority += std::to_string(form.port);
            }
            e.transport = std::make_unique<HttpsTransport>(e.addresses, std::move(peer), std::move(authority), form.path);
        }
        e.shownAs = ServerFormUrl(form);
    }
    std::optional<TsigVerifier> verifier = NewVerifier(q, request, true);
    return RunExchange(q, *e.transport, q.padded, &e.shownAs, deadline, {verifier ? &*verifier : nullptr, nullptr});
}

// Asks one server for a zone transfer over a connection of its own (TCP, or TLS for a tls://
// server) and reads the answer's messages, each with its report, until the transfer is complete;
// each message has the server's time-out. Complete: its summary row; else one error row.
Asked AskTransfer(Round& q, const QueryRequest& request, size_t index) {
    const QueryServerRow& row = request.servers[index];
    std::unique_ptr<Transport> transport;
    std::span<const uint8_t> message = q.message;
    std::string shownAs;
    if (row.form.scheme == ServerScheme::Https) {
        q.log.AddOutput(LogError, u"A zone transfer goes over TCP or TLS, not over HTTPS");
        return {};
    }
    if (row.form.scheme == ServerScheme::Tls) {
        Asked stopped;
        if (!LookedUp(q, request, index, TransportKind::Tls, ServerDeadline(q), stopped)) return stopped;
        transport = std::make_unique<TlsTransferTransport>(q.servers.encrypted[index].addresses,
                                                           PeerOf(q, request, row.form));
        message = q.padded;
        shownAs = ServerFormUrl(row.form);
    } else {
        transport = std::make_unique<TcpTransferTransport>(row.address);
        shownAs = ServerAddressText(row.address);
    }
    std::optional<TsigVerifier> verifier = NewVerifier(q, request, row.form.Encrypted());
    TransferProgress progress(q.transferType);
    const auto start = std::chrono::steady_clock::now();
    for (size_t n = 0;; ++n) {
        const Asked a = RunExchange(q, *transport, message, n == 0 ? &shownAs : nullptr, ServerDeadline(q),
                                    {verifier ? &*verifier : nullptr, &progress});
        if (!a.answered || a.stopQuery) return {false, false, a.stopQuery};
        switch (a.step) {
            case TransferProgress::Step::More: continue;
            case TransferProgress::Step::Done: break;
            default:
                WriteTransferFailureRow(q.log, a.step, q.reply.HasHeader() ? q.reply.Header().Rcode() : 0);
                return {};
        }
        // The last message must be signed when any is (RFC 8945 §5.3.1).
        if (verifier && !verifier->EndsSigned()) {
            WriteTsigRow(q.log, TsigCheck::Missing, 0);
            return {};
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        WriteTransferSummaryRow(q.log, progress, q.transferType, static_cast<uint32_t>(elapsed.count()));
        return {true, false, false};
    }
}

// Validates the answer each question of the message got from the server at `index`, asking that
// server for the records it needs, and writes each verdict's row. True when an abort stopped it.
bool ValidateAnswer(Round& q, const QueryRequest& request, size_t index) {
    const QueryServerRow& row = request.servers[index];
    const Deadline deadline = ServerDeadline(q);
    EncryptedTransport* encrypted = row.form.Encrypted() ? q.servers.encrypted[index].transport.get() : nullptr;
    ValidationExchange exchange = [&](std::span<const uint8_t> message, Deadline until) -> ExchangeResult {
        if (encrypted != nullptr) return RunStoppableExchange(*encrypted, message, q.control, until, {}).result;
        ExchangeResult result;
        if (!request.tcpOnly) {
            UdpTransport udp(row.address, kDefaultEdnsPayload);
            result = RunStoppableExchange(udp, message, q.control, until, {}).result;
            if (!result.Answered() || !HasTruncationFlag(result.reply)) return result;
        }
        TcpTransport tcp(row.address);
        return RunStoppableExchange(tcp, message, q.control, until, {}).result;
    };
    ExchangeRecordFetcher fetcher(exchange, true, encrypted != nullptr, q.control, deadline);
    const std::string name = Utf16ToUtf8(q.sentName);
    q.hooks.WorkerBusy(true);
    for (const uint16_t type : q.questions) {
        ChainOfTrust chain = ValidateAndReport(q.log, fetcher, *q.anchor, q.reply, name, type, q.validationTime);
        q.hooks.AnswerValidated(chain);
        q.validations->push_back(std::move(chain));
        if (q.control.AbortRequested()) break;
    }
    q.hooks.WorkerBusy(false);
    if (!q.control.AbortRequested()) return false;
    q.log.AddOutput(LogError, u"Operation aborted");
    return true;
}

// Asks the ticked servers in list order until one answers.
ServersResult AskServers(Round& q, const QueryRequest& request) {
    ServersResult result;
    bool questionsShown = false;
    for (size_t index = 0; index < request.servers.size(); ++index) {
        const QueryServerRow& row = request.servers[index];
        if (!row.ticked) continue;
        ++result.ticked;
        if (!row.hasEntry) continue;

        // An abort that came while no exchange ran (between servers, or before the first).
        if (q.control.AbortRequested()) {
            q.log.AddOutput(LogError, u"Operation aborted");
            result.stopQuery = true;
            break;
        }
        if (!questionsShown) {
            for (uint16_t type : q.questions) WriteQuestionRow(q.log, q.sentName, q.klass, type);
            questionsShown = true;
        }

        const Asked r = q.transferType != 0   ? AskTransfer(q, request, index)
                        : row.form.Encrypted() ? AskEncryptedServer(q, request, index)
                                               : AskServer(q, request, row.address);
        if (r.answered) result.answered = true;
        if (r.answered || r.stopQuery) {
            result.stopQuery = r.stopQuery;
            if (r.answered && !r.stopQuery && q.anchor != nullptr && q.transferType == 0)
                result.stopQuery = ValidateAnswer(q, request, index);
            break;
        }
    }
    return result;
}

}  // namespace

QueryOutcome RunQuery(OutputLog& log, QueryHooks& hooks, const QueryRequest& request, QueryControl& control) {
    QueryOutcome outcome;
    const std::u16string name = QueryNameWithSuffix(request.name, request.reverse);
    // The title shows the name as typed; the message carries its IDNA form.
    const AsciiName ascii = ToAsciiName(request.name);
    const std::u16string sent = QueryNameWithSuffix(ascii.name, request.reverse);
    const size_t typeCount = std::min(request.tickedTypes.size(), kMaxQueryTypes);
    const std::span<const uint16_t> types(request.tickedTypes.data(), typeCount);

    hooks.ResetOutput(request.clearOutput);
    // The typed name in the form received names are shown in: it is text, never cells or rows.
    outcome.firstLine = log.AddOutput(LogTitle, u"Resolving %s...", TypedNameText(name));

    if (request.trace) {
        if (!ascii.ok) {
            log.AddOutput(LogError, u"Failed to create the query packet: %s", ascii.problem);
            outcome.packetFailed = true;
        } else {
            RunTrace(log, hooks, request, control, sent, outcome);
        }
        outcome.aborted = control.AbortRequested();
        return outcome;
    }

    // An encrypted server's messages always carry an OPT record with the Padding option.
    const bool anyEncrypted = std::any_of(request.servers.begin(), request.servers.end(), [](const QueryServerRow& row) {
        return row.ticked && row.hasEntry && row.form.Encrypted();
    });
    QueryServers servers;
    servers.encrypted.resize(request.servers.size());

    // One message with every question, or (one per type) one message per question. A zone
    // transfer asks in a message of its own (after the others' in the one-message form).
    std::vector<std::vector<uint16_t>> messages;
    if (request.compare) {
        // A comparison is of one question's answers; a zone transfer is not compared.
        for (uint16_t type : types) {
            if (!IsTransferType(type)) messages.push_back({type});
            else log.AddOutput(LogError, u"A zone transfer is not asked in a comparison");
        }
    } else if (request.onePerType) {
        for (uint16_t type : types) messages.push_back({type});
    } else {
        std::vector<uint16_t> others;
        for (uint16_t type : types)
            if (!IsTransferType(type)) others.push_back(type);
        if (!others.empty()) messages.push_back(std::move(others));
        for (uint16_t type : types)
            if (IsTransferType(type)) messages.push_back({type});
    }
    // A comparison of transfer types alone asks no server, yet the ticked ones are not missing.
    int ticked = request.compare ? static_cast<int>(std::count_if(request.servers.begin(), request.servers.end(),
                                                                  [](const QueryServerRow& row) { return row.ticked; }))
                                 : 0;
    // Validation reads its anchor once; its messages go with EDNS, DO and CD as a validating stub's do.
    std::optional<TrustAnchor> anchor;
    if (request.validate) anchor = ReadQueryTrustAnchor(log, request.trustAnchorPath);
    const uint16_t ednsPayload = request.validate && request.ednsPayload == 0 ? kDefaultEdnsPayload : request.ednsPayload;
    const bool dnssecOk = request.dnssecOk || request.validate;
    Message reply;
    ReportScratch scratch;
    for (size_t i = 0; i < messages.size(); ++i) {
        const std::span<const uint16_t> questions = messages[i];
        const uint16_t transferType = questions.size() == 1 && IsTransferType(questions[0]) ? questions[0] : 0;
        std::optional<std::vector<uint8_t>> message;
        std::vector<uint8_t> padded;
        std::vector<uint8_t> mac, paddedMac;
        // Why no message could be made, for the error row.
        std::u16string problem = ascii.problem;
        const char* tooLong = QueryProblemText(QueryProblem::TooLong);
        if (ascii.ok) {
            BuiltQuery built = BuildQueryMessage(sent, questions, request.recursion, RandomMessageId(), request.klass);
            if (built.problem == QueryProblem::None) message = std::move(built.message);
            if (message && request.validate) (*message)[3] |= 0x10;  // CD
            else problem = Utf8ToUtf16(QueryProblemText(built.problem));
        }
        if (message && transferType == kTypeIxfr && !AppendIxfrSoa(*message, request.ixfrSerial, request.klass)) {
            message.reset();
            problem = Utf8ToUtf16(tooLong);
        }
        if (message && anyEncrypted) {
            padded = *message;
            const uint16_t payload = ednsPayload != 0 ? ednsPayload : kDefaultEdnsPayload;
            if (!AppendPaddedOptRecord(padded, payload, dnssecOk)) {
                message.reset();
                problem = Utf8ToUtf16(tooLong);
            }
        }
        if (message && ednsPayload != 0 && !AppendOptRecord(*message, ednsPayload, dnssecOk)) {
            message.reset();
            problem = Utf8ToUtf16(tooLong);
        }
        // The signature covers the message as it goes, so it is added last.
        if (message && request.tsig) {
            const uint64_t now = TsigNow();
            if (!SignTsig(*message, *request.tsig, now, kTsigFudge, mac) ||
                (anyEncrypted && !SignTsig(padded, *request.tsig, now, kTsigFudge, paddedMac))) {
                message.reset();
                problem = u"the message cannot be signed";
            }
        }
        if (!message) {
            if (problem.empty()) log.AddOutput(LogError, u"Failed to create the query packet");
            else log.AddOutput(LogError, u"Failed to create the query packet: %s", problem);
            outcome.packetFailed = true;
            break;
        }
        if (i == 0) hooks.QueryStarted();
        if (request.compare) {
            const CompareMessage compared{*message, padded, mac, paddedMac, sent, questions[0], request.klass};
            const CompareRound r = CompareServers(log, hooks, control, request, compared, outcome.exchanges);
            ticked = r.ticked;
            if (r.answered) outcome.answered = true;
            if (r.stopQuery || r.ticked == 0) break;
            continue;
        }
        Round round{log,  hooks,   control, *message,  padded,       outcome.exchanges, servers,      reply,
                    scratch, mac, paddedMac, transferType, sent,              questions, request.klass};
        if (anchor) {
            round.anchor = &*anchor;
            round.validationTime = ValidationTime(request.validationTime);
            round.validations = &outcome.validations;
        }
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
