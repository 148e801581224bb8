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

#include "cli/cli_options.h"
#include "cli/row_printer.h"
#include "output/output_log.h"
#include "output/text_encoding.h"
#include "query/query_command.h"
#include "servers/adapter_servers.h"

namespace vexor {
namespace {

class CliHooks : public QueryHooks {
public:
    CliHooks(int timeoutSeconds, int doneFd) : timeout_(timeoutSeconds), doneFd_(doneFd) {}
    int TimeoutSeconds() override { return timeout_; }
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
    request.reverse = options.reverse;
    request.typeRowCount = static_cast<int>(options.types.size());
    request.tickedTypes = options.types;
    request.recursion = options.recursion;
    request.onePerType = options.onePerType;
    request.tcpRetry = options.tcpRetry;
    request.tcpOnly = options.tcpOnly;
    request.ednsPayload = options.ednsPayload;
    request.dnssecOk = options.dnssecOk;
    const std::vector<in_addr> servers = options.servers.empty() ? ReadAdapterServers() : options.servers;
    for (const in_addr& a : servers) {
        QueryServerRow row;
        row.ticked = true;
        row.address.sin_family = AF_INET;
        row.address.sin_port = htons(53);
        row.address.sin_addr = a;
        request.servers.push_back(row);
    }

    const bool terminal = isatty(STDOUT_FILENO);
    OutputLog log;
    RowPrinter printer(STDOUT_FILENO, options.rows ? RowPrinter::Style::Fields : RowPrinter::Style::Columns,
                       !options.rows && ColourWanted(), terminal);
    log.AddListener(&printer);
    CliHooks hooks(options.timeoutSeconds, doneFd);
    QueryCommand command(log, hooks);

    switch (command.Start(std::move(request))) {
        case QueryStartResult::EmptyName:
            return UsageError("empty NAME: Please enter host name or IP address to query.");
        case QueryStartResult::NoType:
            return UsageError("no record type");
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
    log.RemoveListener(&printer);

    const QueryOutcome outcome = hooks.Outcome();
    // Only possible without --server: the system names no IPv4 server.
    if (outcome.noServerTicked) std::fputs("vexor-query: no DNS server in /etc/resolv.conf; give one with --server\n", stderr);
    return outcome.answered ? 0 : 1;
}

}  // namespace
}  // namespace vexor

int main(int argc, char** argv) { return vexor::Run(argc, argv); }
