// Asking many servers at once: 50 scripted servers on loopback (one of them silent), a 2-second
// time-out. Figures: the whole run's time (goal: the time-out plus at most 50 ms), each fast
// server's reported time against a lone query to it (goal: within 1 ms), and the processor time
// of the whole run.
//   compare_bench [SERVERS]     (default 50)
#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "output/output_log.h"
#include "query/query_command.h"
#include "query/query_runner.h"

using namespace vexor;

namespace {

constexpr int kTimeoutSeconds = 2;

class Hooks : public QueryHooks {
public:
    int TimeoutSeconds() override { return kTimeoutSeconds; }
    void ResetOutput(bool) override {}
    void ComparisonMade(const Comparison& c) override { comparison = c; }
    void QueryFinished(const QueryOutcome&) override {}
    Comparison comparison;
};

// The servers run in a process of their own, so that their work is not counted as the client's.
// Each answers every query at once with one A record; the first one never answers.
void Serve(const std::vector<int>& fds, int stop) {
    std::vector<pollfd> polled;
    for (int fd : fds) polled.push_back({fd, POLLIN, 0});
    polled.push_back({stop, POLLIN, 0});
    unsigned char buffer[2048];
    while (true) {
        if (poll(polled.data(), polled.size(), -1) < 0) continue;
        if (polled.back().revents != 0) return;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (polled[i].revents == 0) continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = recvfrom(fds[i], buffer, sizeof buffer - 16, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 12 || i == 0) continue;
            buffer[2] = static_cast<unsigned char>(0x80 | (buffer[2] & 0x01));
            buffer[3] = 0x80;
            buffer[7] = 1;  // one answer
            const unsigned char record[] = {0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 192, 0, 2, static_cast<unsigned char>(i)};
            std::copy(std::begin(record), std::end(record), buffer + n);
            sendto(fds[i], buffer, static_cast<size_t>(n) + sizeof record, 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }
}

double CpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

QueryRequest RequestTo(const std::vector<SocketAddress>& servers, bool compare) {
    QueryRequest r;
    r.name = u"www.vexor.test";
    r.typeRowCount = 40;
    r.tickedTypes = {1};
    r.compare = compare;
    for (const SocketAddress& a : servers) {
        QueryServerRow row;
        row.ticked = true;
        row.address = a;
        r.servers.push_back(row);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 50;
    std::vector<int> fds;
    std::vector<SocketAddress> servers;
    for (int i = 0; i < count; ++i) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        socklen_t length = sizeof a;
        if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            std::perror("compare_bench: a server's socket");
            return 1;
        }
        fds.push_back(fd);
        servers.push_back(a);
    }
    int stop[2];
    if (pipe(stop) != 0) return 1;
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        close(stop[1]);
        Serve(fds, stop[0]);
        _exit(0);
    }
    close(stop[0]);
    for (int fd : fds) close(fd);

    // Lone queries first: each fast server asked alone, in the usual way (a warm-up run first).
    std::vector<double> lone(count, 0);
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i < count; ++i) {
            OutputLog log;
            Hooks hooks;
            QueryControl control;
            const QueryOutcome o = RunQuery(log, hooks, RequestTo({servers[i]}, false), control);
            if (!o.exchanges.empty() && o.exchanges.back().Answered())
                lone[i] = static_cast<double>(o.exchanges.back().microseconds) / 1000.0;
        }
    }

    OutputLog log;
    Hooks hooks;
    QueryControl control;
    const double cpuBefore = CpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    RunQuery(log, hooks, RequestTo(servers, true), control);
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuMilliseconds() - cpuBefore;

    close(stop[1]);
    waitpid(child, nullptr, 0);

    const Comparison& c = hooks.comparison;
    int answered = 0;
    double worst = 0, sumCompared = 0, sumLone = 0;
    std::vector<double> differences;
    for (size_t i = 1; i < c.servers.size(); ++i) {
        if (c.servers[i].samples.empty() || lone[i] == 0) continue;
        ++answered;
        const double compared = c.servers[i].samples[0];
        worst = std::max(worst, std::fabs(compared - lone[i]));
        differences.push_back(std::fabs(compared - lone[i]));
        sumCompared += compared;
        sumLone += lone[i];
    }
    const bool silentTimedOut = !c.servers.empty() && c.servers[0].status == ServerStatus::TimedOut;
    std::printf("%d servers (one silent, %s), %d s time-out: %d fast servers answered\n", count,
                silentTimedOut ? "timed out" : "NOT timed out", kTimeoutSeconds, answered);
    std::printf("whole run: %.1f ms: goal at most %d ms: %s\n", wall, kTimeoutSeconds * 1000 + 50,
                wall <= kTimeoutSeconds * 1000 + 50 ? "met" : "NOT met");
    std::printf("fast servers' times: mean %.3f ms in the run, %.3f ms alone; largest difference %.3f ms: goal within "
                "1 ms: %s\n",
                answered ? sumCompared / answered : 0.0, answered ? sumLone / answered : 0.0, worst,
                answered == count - 1 && worst <= 1.0 ? "met" : "NOT met");
    std::sort(differences.begin(), differences.end());
    if (!differences.empty())
        std::printf("difference from the lone query: median %.3f ms, 90th percentile %.3f ms\n",
                    differences[differences.size() / 2], differences[differences.size() * 9 / 10]);
    std::printf("processor time of the whole run: %.1f ms (user+sys)\n", cpu);
    return 0;
}
