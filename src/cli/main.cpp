// vexor-query: the query command of the desktop program, as a command-line tool.
#include <arpa/inet.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "present/message_json.h"
#include "cli/row_printer.h"
#include "wire/idna_name.h"
#include "output/output_log.h"
#include "text/text_encoding.h"
#include "query/query_command.h"
#include "servers/adapter_servers.h"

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
// shown, and on standard error.
class StatusRowFilter : public OutputListener {
public:
    explicit StatusRowFilter(OutputListener& next) : next_(next) {}
    void RowsAppended(int first, std::span<const OutputRowView> rows) override {
        kept_.clear();
        for (const OutputRowView& row : rows)
            if (row.kind == LogTitle || row.kind == LogProgress || row.kind == LogError) kept_.push_back(row);
        if (!kept_.empty()) next_.RowsAppended(first, kept_);
    }

private:
    OutputListener& next_;
    std::vector<OutputRowView> kept_;
};

class CliHooks : public QueryHooks {
public:
    CliHooks(int timeoutSeconds, int doneFd, bool json) : timeout_(timeoutSeconds), doneFd_(doneFd), json_(json) {}
    int TimeoutSeconds() override { return timeout_; }
    void ReplyReceived(const ReceivedReply& reply) override {
        if (!json_) return;
        ReplySource source;
        source.server = ServerAddressText(reply.server);
        source.port = SocketPort(reply.server);
        source.transport = reply.transport;
        source.milliseconds = reply.milliseconds;
        std::string line = ReplyAsJson(reply.parsed, source);
        line += '\n';
        WriteAll(STDOUT_FILENO, line);
    }
    void ResetOutput(bool) override {}
    void QueryFinished(const QueryOutcome& outcome) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outcome_ = outcome;
        }
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(doneFd_, &one, sizeof one);
    }
    QueryOutcome Outcome() {
        std::lock_guard<std::mutex> lock(mutex_);
        return outcome_;
    }

private:
    int timeout_;
    int doneFd_;
    bool json_;
    std::mutex mutex_;
    QueryOutcome outcome_;
};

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

    // Ctrl-C reaches us through a descriptor, before any thread exists so that all inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    const int doneFd = eventfd(0, EFD_CLOEXEC);
    if (signalFd < 0 || doneFd < 0) {
        std::fprintf(stderr, "vexor-query: %s\n", std::strerror(errno));
        return 1;
    }

    QueryRequest request;
    request.name = Utf8ToUtf16(options.name);
    if (const AsciiName ascii = ToAsciiName(request.name); !ascii.ok)
        return UsageError("cannot convert '" + options.name + "' to an international domain name: " +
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
    for (const ServerForm& form : options.servers) {
        QueryServerRow row;
        row.ticked = true;
        if (form.Encrypted()) row.form = form;
        else row.address = *form.address;
        request.servers.push_back(row);
    }
    if (options.servers.empty()) {
        for (SocketAddress& address : ReadAdapterServerAddresses()) {
            SetSocketPort(address, options.port);
            QueryServerRow row;
            row.ticked = true;
            row.address = address;
            request.servers.push_back(row);
        }
    }

    // With --json the rows go to standard error, so they are laid out for where that leads.
    const int rowFd = options.json ? STDERR_FILENO : STDOUT_FILENO;
    const bool terminal = isatty(rowFd);
    OutputLog log;
    RowPrinter printer(rowFd, options.rows ? RowPrinter::Style::Fields : RowPrinter::Style::Columns,
                       !options.rows && terminal && ColourWanted(), terminal);
    StatusRowFilter statusRows(printer);
    OutputListener* const listener = options.json ? static_cast<OutputListener*>(&statusRows) : &printer;
    log.AddListener(listener);
    CliHooks hooks(options.timeoutSeconds, doneFd, options.json);
    QueryCommand command(log, hooks);

    switch (command.Start(std::move(request))) {
        case QueryStartResult::EmptyName:
            return UsageError("empty NAME: Please enter host name or IP address to query.");
        case QueryStartResult::NoType:
            return UsageError("no record type");
        case QueryStartResult::BadName:  // tested above
            return UsageError("cannot convert NAME to an international domain name");
        default:
            break;
    }

    pollfd fds[2] = {{doneFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
    while (true) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            command.Abort();
            break;
        }
        if (fds[0].revents != 0) break;
        if (fds[1].revents != 0) {
            signalfd_siginfo info;
            [[maybe_unused]] const ssize_t n = read(signalFd, &info, sizeof info);
            command.Abort();
        }
    }
    command.Wait();
    log.RemoveListener(listener);

    const QueryOutcome outcome = hooks.Outcome();
    // Only possible without --server: the system names no server.
    if (outcome.noServerTicked) std::fputs("vexor-query: no DNS server in /etc/resolv.conf; give one with --server\n", stderr);
    return outcome.answered ? 0 : 1;
}

}  // namespace
}  // namespace vexor

int main(int argc, char** argv) { return vexor::Run(argc, argv); }
