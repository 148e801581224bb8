// vexor-query: the query command of the desktop program, as a command-line tool.
#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <mutex>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "net/host_lookup.h"
#include "present/comparison_json.h"
#include "present/message_json.h"
#include "present/validation_json.h"
#include "present/report_columns.h"
#include "query/trace_json.h"
#include "present/zone_text.h"
#include "cli/row_printer.h"
#include "wire/idna_name.h"
#include "wire/name_text.h"
#include "wire/presentation_text.h"
#include "output/output_log.h"
#include "text/text_encoding.h"
#include "query/query_command.h"
#include "servers/adapter_servers.h"
#include "wire/type_codes.h"

namespace vexor {
namespace {

// Linked in from its archive, the TLS library would set itself up as the program starts (a few
// milliseconds), for every query; told so before its own start-up code runs, it waits until the
// first encrypted exchange sets it up (TlsTrust::Load). Where it is a shared library, its set-up
// has run before this and the variable changes nothing.
bool tlsSetUpDeferred = false;
__attribute__((constructor(101))) void DeferTlsLibrarySetUp() {
    tlsSetUpDeferred = setenv("GNUTLS_NO_IMPLICIT_INIT", "1", 0) == 0;
}

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a closed pipe: nothing more can be shown
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// With --json the document stands for the report: only the title, progress and error rows are
// shown, and on standard error. With --short and --zone, only the error rows.
class StatusRowFilter : public OutputListener {
public:
    StatusRowFilter(OutputListener& next, bool errorsOnly) : next_(next), errorsOnly_(errorsOnly) {}
    void RowsAppended(int first, std::span<const OutputRowView> rows) override {
        kept_.clear();
        for (const OutputRowView& row : rows)
            if (row.kind == LogError || (!errorsOnly_ && (row.kind == LogTitle || row.kind == LogProgress)))
                kept_.push_back(row);
        if (!kept_.empty()) next_.RowsAppended(first, kept_);
    }

private:
    OutputListener& next_;
    bool errorsOnly_;
    std::vector<OutputRowView> kept_;
};

// What standard output gets from each reply, beside (or instead of) the rows.
enum class ReplyOutput { None, JsonArray, JsonLines, Short, Zone };

// How a reply's report is printed: as the printer's columns, written from the message (in
// colour or not), or through the rows (--rows).
struct ReportPrinting {
    bool columns = true;
    bool colour = false;
    int fd = STDOUT_FILENO;
};

class CliHooks : public QueryHooks {
public:
    CliHooks(int timeoutSeconds, ReplyOutput output, bool compare, bool validate, ReportPrinting printing)
        : timeout_(timeoutSeconds), output_(output), compare_(compare), validate_(validate), printing_(printing) {}
    int TimeoutSeconds() override { return timeout_; }
    bool ReportReply(const Message& reply) override {
        if (output_ != ReplyOutput::None) {
            // A document or the zone form stands for the report: of its rows only an error row
            // would be shown, so a reply that reads whole needs none.
            return ReportReadsWhole(reply);
        }
        if (!printing_.columns) return false;
        report_.clear();
        AppendReportColumns(report_, reply, printing_.colour, columns_);
        // Under the output lock, as the rows would be: another writer's rows stay apart.
        std::lock_guard<std::mutex> lock(OutputLock());
        WriteAll(printing_.fd, report_);
        // A huge report's buffer is not kept for the next one.
        if (report_.capacity() > 65536) std::string().swap(report_);
        return true;
    }
    void ComparisonMade(const Comparison& comparison) override { AddJson(ComparisonAsJson(comparison)); }
    void ReplyReceived(const ReceivedReply& reply) override {
        // A comparison's document holds every server's answer; its replies have none of their own.
        if (compare_) return;
        switch (output_) {
            case ReplyOutput::None: return;
            case ReplyOutput::JsonArray:
            case ReplyOutput::JsonLines: {
                ReplySource source;
                source.server = ServerAddressText(reply.server);
                source.port = SocketPort(reply.server);
                source.transport = reply.transport;
                source.milliseconds = reply.milliseconds;
                // With validation, the document waits for its verdict (the next call).
                FlushPending();
                if (validate_) pending_ = ReplyAsJson(reply.parsed, source);
                else AddJson(ReplyAsJson(reply.parsed, source));
                return;
            }
            case ReplyOutput::Short: {
                std::string text;
                for (const ResourceRecord& record : reply.parsed.Records(MessageSection::Answer)) {
                    text += ZoneRecordData(reply.parsed, record);
                    text += '\n';
                }
                WriteAll(STDOUT_FILENO, text);
                return;
            }
            case ReplyOutput::Zone: {
                std::string text;
                size_t index = reply.firstRecordIndex;
                for (const ResourceRecord& record : reply.parsed.Records()) {
                    const bool answer = record.section == MessageSection::Answer;
                    // The SOA that closes a transfer repeats the first: a zone holds it once.
                    const bool closing = answer && reply.transferType != 0 && index == reply.closingSoaIndex;
                    if (answer) ++index;
                    // The OPT record and a signature belong to the message, not to the zone.
                    const bool ofMessage = record.section == MessageSection::Additional &&
                                           (record.type == kTypeOpt || record.type == kTypeTsig);
                    if (closing || ofMessage) continue;
                    text += ZoneRecordLine(reply.parsed, record);
                    text += '\n';
                }
                WriteAll(STDOUT_FILENO, text);
                return;
            }
        }
    }
    void AnswerValidated(const ChainOfTrust& chain) override {
        // One verdict per document: that of its first question.
        if (pending_) AddJson(WithValidation(std::move(*pending_), chain));
        pending_.reset();
    }
    void FlushPending() {
        if (pending_) AddJson(std::move(*pending_));
        pending_.reset();
    }
    // One JSON document: a line of its own with --jsonl, else a member of the array.
    void AddJson(std::string text) {
        if (output_ == ReplyOutput::JsonLines) {
            text += '\n';
            WriteAll(STDOUT_FILENO, text);
        } else if (output_ == ReplyOutput::JsonArray) {
            // The array is written whole at the end, so that a run is one document.
            jsonArray_ += jsonArray_.empty() ? '[' : ',';
            jsonArray_ += text;
        }
    }
    // The JSON array of every reply, once the query is over.
    void WriteJsonArray() {
        FlushPending();
        if (output_ != ReplyOutput::JsonArray) return;
        std::string text = jsonArray_.empty() ? std::string("[") : std::move(jsonArray_);
        text += "]\n";
        WriteAll(STDOUT_FILENO, text);
    }
    void ResetOutput(bool) override {}
    void QueryFinished(const QueryOutcome& outcome) override {
        std::lock_guard<std::mutex> lock(mutex_);
        outcome_ = outcome;
    }
    QueryOutcome Outcome() {
        std::lock_guard<std::mutex> lock(mutex_);
        return outcome_;
    }

private:
    int timeout_;
    ReplyOutput output_;
    bool compare_;
    bool validate_;
    std::optional<std::string> pending_;  // a reply's document waiting for its verdict
    ReportPrinting printing_;
    std::string report_;
    ColumnsScratch columns_;
    std::string jsonArray_;
    std::mutex mutex_;
    QueryOutcome outcome_;
};

// A key file as key-generating tools write it; a file larger than any key file is refused.
std::optional<TsigKey> ReadKeyFile(const std::string& path, std::string& problem) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        if (text.size() > 65536) {
            problem = "the file is too large for a key file";
            return std::nullopt;
        }
    }
    return ParseTsigKeyFile(text, problem);
}

// Ctrl-C (or SIGTERM) while the query runs: the handler stops the command named here. This
// thread holds the signals outside the query (one that came before it waits until then); a thread
// the query leaves behind (a host look-up given up on) may still take one, and then finds no
// command named.
std::atomic<QueryCommand*> interruptedCommand{nullptr};

void InterruptCommand(int) {
    const int savedErrno = errno;
    if (QueryCommand* command = interruptedCommand.load()) command->Interrupt();
    errno = savedErrno;
}

// Lets Ctrl-C and SIGTERM through to the handler, which stops `command`; 0, or the system's error
// number.
int AcceptInterruptsFor(QueryCommand& command, const sigset_t& signals) {
    interruptedCommand.store(&command);
    struct sigaction action {};
    action.sa_handler = &InterruptCommand;
    sigfillset(&action.sa_mask);
    // Restarted: a write of the report is not cut short; the exchange's waits end at the stop.
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0) return errno;
    return pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

void ForgetInterruptedCommand(const sigset_t& signals) {
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    interruptedCommand.store(nullptr);
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "vexor-query: %s\n", message.c_str());
    return 2;
}

bool ColourWanted() {
    if (!isatty(STDOUT_FILENO)) return false;
    const char* noColour = std::getenv("NO_COLOR");
    return noColour == nullptr || noColour[0] == '\0';
}

int Run(int argc, char** argv) {
    // Read only by the library's start-up code: not passed on to anything else.
    if (tlsSetUpDeferred) unsetenv("GNUTLS_NO_IMPLICIT_INIT");
    const CliParse parsed = ParseCommandLine(argc, argv);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    const CliOptions& options = parsed.options;
    if (options.action == CliOptions::Action::Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.action == CliOptions::Action::Version) {
        std::fputs("vexor-query " VEXOR_VERSION "\n", stdout);
        return 0;
    }

    // Ctrl-C is held until the query runs (AcceptInterruptsFor), and from then on only stops it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    QueryRequest request;
    // Bytes that are not UTF-8 are asked for as they are: they become "\DDD" in the name text.
    request.name = NameTextFromBytes(options.name);
    if (const AsciiName ascii = ToAsciiName(request.name); !ascii.ok)
        return UsageError("cannot convert '" + Utf16ToUtf8(TypedNameText(request.name)) +
                          "' to an international domain name: " +
                          Utf16ToUtf8(ascii.problem));
    request.reverse = options.reverse;
    request.typeRowCount = static_cast<int>(options.types.size());
    request.tickedTypes = options.types;
    request.recursion = options.recursion;
    request.onePerType = options.onePerType;
    request.tcpRetry = options.tcpRetry;
    request.tcpOnly = options.tcpOnly;
    request.ednsPayload = options.ednsPayload;
    request.dnssecOk = options.dnssecOk;
    request.tlsName = options.tlsName;
    request.caFile = options.caFile;
    request.klass = options.klass;
    request.ixfrSerial = options.ixfrSerial.value_or(0);
    request.tsig = options.tsigKey;
    request.family = options.family;
    request.compare = options.compare;
    request.repeat = options.repeat;
    if (!options.tsigKeyFile.empty()) {
        std::string problem;
        request.tsig = ReadKeyFile(options.tsigKeyFile, problem);
        if (!request.tsig)
            return UsageError("cannot use the key file '" + ShownText(options.tsigKeyFile) + "': " + ShownText(problem));
    }
    request.trace = options.trace;
    request.rootHintsPath = options.rootHints;
    request.validate = options.validate;
    request.trustAnchorPath = options.trustAnchor;
    request.validationTime = options.now;
    if (options.trace && !options.servers.empty())
        std::fputs("vexor-query: --trace asks the root servers and those they lead to, not the servers given\n", stderr);
    // -4 and -6 keep the servers of their family; a name is looked up here, its addresses asked in order.
    auto wanted = [&](const SocketAddress& address) { return options.family == 0 || address.Family() == options.family; };
    auto addPlain = [&](const SocketAddress& address) {
        if (!wanted(address)) return;
        QueryServerRow row;
        row.ticked = true;
        row.address = address;
        request.servers.push_back(row);
    };
    // A trace asks no server of the list: none is looked up.
    for (const ServerForm& form : options.trace ? std::vector<ServerForm>() : options.servers) {
        if (form.Encrypted()) {
            if (form.address && !wanted(*form.address)) continue;
            QueryServerRow row;
            row.ticked = true;
            row.form = form;
            request.servers.push_back(row);
        } else if (form.address) {
            addPlain(*form.address);
        } else {
            const HostLookup found = LookUpHost(form.host, options.port);
            if (found.addresses.empty())
                std::fprintf(stderr, "vexor-query: cannot look up the server %s: %s\n", ShownText(form.host).c_str(),
                             found.problem.c_str());
            for (const SocketAddress& address : found.addresses) addPlain(address);
        }
    }
    if (options.servers.empty() && !options.trace) {
        for (SocketAddress& address : ReadAdapterServerAddresses()) {
            SetSocketPort(address, options.port);
            addPlain(address);
        }
    }
    if (!options.trace && !options.servers.empty() && request.servers.empty()) {
        std::fputs("vexor-query: no server to ask\n", stderr);
        return 1;
    }

    const ReplyOutput output = options.jsonLines ? ReplyOutput::JsonLines
                               : options.json    ? ReplyOutput::JsonArray
                               : options.shortForm ? ReplyOutput::Short
                               : options.zoneForm  ? ReplyOutput::Zone
                                                   : ReplyOutput::None;
    const bool rowsAside = output != ReplyOutput::None;
    // With --json (--short, --zone) the rows go to standard error, so they are laid out for where that leads.
    const int rowFd = rowsAside ? STDERR_FILENO : STDOUT_FILENO;
    const bool terminal = isatty(rowFd);
    OutputLog log;
    RowPrinter printer(rowFd, options.rows ? RowPrinter::Style::Fields : RowPrinter::Style::Columns,
                       !options.rows && terminal && ColourWanted(), terminal);
    StatusRowFilter statusRows(printer, output == ReplyOutput::Short || output == ReplyOutput::Zone);
    OutputListener* const listener = rowsAside ? static_cast<OutputListener*>(&statusRows) : &printer;
    log.AddListener(listener);
    ReportPrinting printing;
    printing.columns = !options.rows;
    printing.colour = !options.rows && terminal && ColourWanted();
    printing.fd = rowFd;
    CliHooks hooks(options.timeoutSeconds, output, options.compare, options.validate, printing);
    QueryCommand command(log, hooks);
    // The query runs here, Ctrl-C stopping it from a signal handler: no thread to hand it to, none
    // to watch for the signal.
    const QueryStartResult started =
        command.RunHere(std::move(request), [&] { return AcceptInterruptsFor(command, signals); });
    ForgetInterruptedCommand(signals);

    switch (started) {
        case QueryStartResult::EmptyName:
            return UsageError("empty NAME: Please enter host name or IP address to query.");
        case QueryStartResult::NoType:
            return UsageError("no record type");
        case QueryStartResult::BadName:  // tested above
            return UsageError("cannot convert NAME to an international domain name");
        default:
            break;
    }

    log.RemoveListener(listener);
    const QueryOutcome outcome = hooks.Outcome();
    // A verdict that is not Secure or Insecure fails the run.
    const bool validationFailed =
        std::any_of(outcome.validations.begin(), outcome.validations.end(), [](const ChainOfTrust& chain) {
            return chain.status == DnssecStatus::Bogus || chain.status == DnssecStatus::Indeterminate;
        });
    if (options.trace) {
        // One document per trace; --json takes one type, so one document. A trace that found
        // its answer has the next verdict.
        if (output == ReplyOutput::JsonArray) {
            size_t verdict = 0;
            for (const TraceResult& trace : outcome.traces) {
                std::string document = TraceAsJson(trace, options.klass);
                if (trace.answerStep >= 0 && verdict < outcome.validations.size())
                    document = WithValidation(std::move(document), outcome.validations[verdict++]);
                WriteAll(STDOUT_FILENO, document + "\n");
            }
        }
        return outcome.answered && !validationFailed ? 0 : 1;
    }
    hooks.WriteJsonArray();

    // Only possible without --server: the system names no server.
    if (outcome.noServerTicked) std::fputs("vexor-query: no DNS server in /etc/resolv.conf; give one with --server\n", stderr);
    return outcome.answered && !validationFailed ? 0 : 1;
}

}  // namespace
}  // namespace vexor

int main(int argc, char** argv) { return vexor::Run(argc, argv); }
