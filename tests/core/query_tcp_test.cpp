#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "text/text_encoding.h"
#include "query/query_command.h"
#include "query/tcp_query_thread.h"
#include "query_tcp_scripted_server.h"

namespace vexor {
namespace {

using testing::ScriptedServer;
using testing::ServerScript;
using testing::TcpBehaviour;
using testing::TcpScript;
using testing::TcpScriptedServer;

// A 32-byte query for www.vexor.test A, ID 0x1234, recursion desired.
const std::vector<uint8_t> kQuery = {0x12, 0x34, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 3,    'w',  'w',  'w',  5,    'v',  'e',  'x',  'o',  'r',
                                     4,    't',  'e',  's',  't',  0,    0x00, 0x01, 0x00, 0x01};

std::vector<std::string> Texts(const OutputLog& log) {
    std::vector<std::string> out;
    for (const OutputRow& r : log.Rows()) out.push_back(Utf16ToUtf8(r.text));
    return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A loopback port where nothing listens: bound, never listening, so the system refuses
// connections and no other test can take the port meanwhile.
class RefusingPort {
public:
    RefusingPort() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const sockaddr_in a = testing::LoopbackAddress("127.0.0.1", 0);
        bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof address_;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length);
    }
    ~RefusingPort() { close(fd_); }
    sockaddr_in Address() const { return address_; }

private:
    int fd_;
    sockaddr_in address_{};
};

struct WorkerCase {
    const char* name;
    TcpBehaviour behaviour;
    size_t size;
    bool ok;
    const char* row;  // the row after "Sending query to ..."
};

void PrintTo(const WorkerCase& c, std::ostream* os) { *os << c.name; }

class TcpWorker : public ::testing::TestWithParam<WorkerCase> {};

// Every way a TCP peer can end the exchange gives one row: the received row and its report, or
// one error row that says what went wrong.
TEST_P(TcpWorker, OneRowPerOutcome) {
    const WorkerCase& c = GetParam();
    TcpScriptedServer server({c.behaviour, c.size});
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    bool doneCalled = false;
    CTcpQueryThread worker(log, kQuery, MakeSocketAddress(server.Address()), true, [&] { doneCalled = true; });
    ASSERT_TRUE(worker.Valid());
    std::thread t([&] { worker.Run(); });
    t.join();
    EXPECT_TRUE(worker.Done());
    EXPECT_TRUE(doneCalled);
    EXPECT_EQ(worker.Succeeded(), c.ok);
    const auto rows = log.Rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(Utf16ToUtf8(rows[0].text), "Sending query to 127.0.0.1 (32 bytes)...");
    EXPECT_TRUE(StartsWith(Utf16ToUtf8(rows[1].text), c.row)) << Utf16ToUtf8(rows[1].text);
    EXPECT_EQ(rows[1].kind, c.ok ? LogProgress : LogError);
    if (c.ok) {
        EXPECT_GT(rows.size(), 5u);  // the report follows
    } else {
        EXPECT_EQ(rows.size(), 2u);
    }
    // The server saw the message itself, without its prefix.
    if (c.behaviour != TcpBehaviour::NeverAccept) {
        ASSERT_EQ(server.Received().size(), 1u);
        EXPECT_EQ(server.Received()[0], kQuery);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, TcpWorker,
    ::testing::Values(
        WorkerCase{"Reply", TcpBehaviour::Reply, 100, true, "100 bytes received in "},
        WorkerCase{"LargestReply", TcpBehaviour::Reply, 65535, true, "65535 bytes received in "},
        WorkerCase{"Reset", TcpBehaviour::Reset, 100, false,
                   "Failed to receive the answer over TCP (Connection reset by peer)"},
        WorkerCase{"CloseBeforeLength", TcpBehaviour::CloseBeforeLength, 100, false,
                   "The server closed the TCP connection before the answer's length arrived"},
        WorkerCase{"CloseAfterLength", TcpBehaviour::CloseAfterLength, 100, false,
                   "The server closed the TCP connection after 0 of the 100 bytes it announced"},
        WorkerCase{"LengthPromisesMore", TcpBehaviour::ShortThenClose, 1000, false,
                   "The server closed the TCP connection after 1000 of the 65535 bytes it announced"},
        WorkerCase{"ZeroLength", TcpBehaviour::ZeroLength, 100, false,
                   "The server announced an empty answer over TCP"},
        WorkerCase{"AnotherId", TcpBehaviour::WrongId, 100, false,
                   "The server's answer over TCP does not answer the query"}),
    [](const ::testing::TestParamInfo<WorkerCase>& info) { return std::string(info.param.name); });

TEST(TcpWorkerConnect, RefusedConnectionIsOneErrorRow) {
    RefusingPort port;
    OutputLog log;
    CTcpQueryThread worker(log, kQuery, MakeSocketAddress(port.Address()), true);
    worker.Run();
    EXPECT_FALSE(worker.Succeeded());
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"Sending query to 127.0.0.1 (32 bytes)...",
                                                    "Failed to connect over TCP (Connection refused)"}));
}

// A peer that accepts nothing, or promises 65535 bytes and stops: the worker waits without a row
// until it is told to stop, and then ends at once, silently.
TEST(TcpWorkerConnect, StopEndsEveryWaitSilently) {
    for (const TcpBehaviour behaviour : {TcpBehaviour::NeverAccept, TcpBehaviour::ShortThenSilent}) {
        SCOPED_TRACE(static_cast<int>(behaviour));
        TcpScriptedServer server({behaviour, 1000});
        ASSERT_TRUE(server.Ok());
        OutputLog log;
        CTcpQueryThread worker(log, kQuery, MakeSocketAddress(server.Address()), false);
        std::thread t([&] { worker.Run(); });
        if (behaviour == TcpBehaviour::ShortThenSilent) {
            ASSERT_TRUE(server.WaitForQueries(1));
        }
        EXPECT_FALSE(worker.Done());
        worker.Stop();
        t.join();
        EXPECT_FALSE(worker.Succeeded());
        EXPECT_TRUE(Texts(log).empty());  // not announced, and nothing after the stop
    }
}

// ---- the query command: the retry over TCP after a truncated UDP reply

class DoneHooks : public QueryHooks {
public:
    explicit DoneHooks(int timeout) : timeout_(timeout) {}
    int TimeoutSeconds() override { return timeout_; }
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
    std::mutex mutex_;
    QueryOutcome outcome_;
};

QueryRequest Request(std::vector<sockaddr_in> servers) {
    QueryRequest r;
    r.name = u"www.vexor.test";
    r.typeRowCount = 40;
    r.tickedTypes = {1};
    for (const sockaddr_in& a : servers) {
        QueryServerRow row;
        row.ticked = true;
        row.address = a;
        r.servers.push_back(row);
    }
    return r;
}

// The rows reduced to the flow: progress and error rows as they are, each report as "<report>"
// with its truncation flag.
std::vector<std::string> Flow(const OutputLog& log) {
    std::vector<std::string> out;
    for (const std::string& text : Texts(log)) {
        if (StartsWith(text, "Resolving ") || text.empty()) continue;
        if (StartsWith(text, "Sending query to ")) out.push_back("send");
        else if (text.find(" bytes received in ") != std::string::npos) out.push_back(text.substr(0, text.find(" in ")));
        else if (StartsWith(text, "Truncation: ")) out.push_back("<report " + text + ">");
        else if (StartsWith(text, "Truncated") || StartsWith(text, "DNS request") || StartsWith(text, "Operation") ||
                 StartsWith(text, "Failed") || StartsWith(text, "The server"))
            out.push_back(text);
    }
    return out;
}

// A UDP server whose replies are truncated and a TCP server on the same port.
struct TruncatingServer {
    explicit TruncatingServer(TcpScript tcpScript, const char* address = "127.0.0.1")
        : udp(ServerScript{.size = 200, .truncated = true}, address),
          tcp(tcpScript, address, ntohs(udp.Address().sin_port)) {}
    bool Ok() const { return udp.Ok() && tcp.Ok(); }
    sockaddr_in Address() const { return udp.Address(); }
    ScriptedServer udp;
    TcpScriptedServer tcp;
};

QueryOutcome RunToEnd(OutputLog& log, const QueryRequest& request, int timeout,
                      const std::function<void(QueryCommand&)>& during = {}) {
    DoneHooks hooks(timeout);
    QueryCommand command(log, hooks);
    EXPECT_EQ(command.Start(request), QueryStartResult::Started);
    if (during) during(command);
    command.Wait();
    return hooks.Outcome();
}

struct RetryCase {
    const char* name;
    TcpScript tcp;
    bool tcpRetry;
    bool answered;
    std::vector<std::string> flow;  // of the first server; a second one that answers whole follows
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class TcpRetry : public ::testing::TestWithParam<RetryCase> {};

// The truncated reply is reported, then the same message goes over TCP to the same server; a
// failed TCP exchange (or one that outlives the server's time-out) moves on to the next server.
TEST_P(TcpRetry, Flow) {
    const RetryCase& c = GetParam();
    TruncatingServer first(c.tcp);
    ScriptedServer second(ServerScript{.size = 150}, "127.0.0.2");
    ASSERT_TRUE(first.Ok());
    ASSERT_TRUE(second.Ok());
    QueryRequest request = Request({first.Address(), second.Address()});
    request.tcpRetry = c.tcpRetry;
    OutputLog log;
    const QueryOutcome outcome = RunToEnd(log, request, 1);
    EXPECT_TRUE(outcome.answered);
    std::vector<std::string> flow = c.flow;
    if (!c.answered) {
        for (const char* row : {"send", "150 bytes received", "<report Truncation: No>"}) flow.push_back(row);
    }
    EXPECT_EQ(Flow(log), flow);
    EXPECT_EQ(second.Queries(), c.answered ? 0 : 1);
    // Over TCP went the very message sent over UDP.
    if (c.tcpRetry && c.tcp.behaviour != TcpBehaviour::NeverAccept) {
        ASSERT_EQ(first.tcp.Received().size(), 1u);
        EXPECT_EQ(first.tcp.Received()[0], first.udp.Received().at(0));
    } else {
        EXPECT_EQ(first.tcp.Connections(), 0);
    }
}

const std::vector<std::string> kTruncatedUdp = {"send", "200 bytes received", "<report Truncation: Yes>"};

std::vector<std::string> Then(std::vector<std::string> rows) {
    std::vector<std::string> flow = kTruncatedUdp;
    flow.insert(flow.end(), rows.begin(), rows.end());
    return flow;
}

INSTANTIATE_TEST_SUITE_P(
    Servers, TcpRetry,
    ::testing::Values(
        RetryCase{"WholeOverTcp", {TcpBehaviour::Reply, 3000}, true, true,
                  Then({"Truncated, retrying over TCP...", "3000 bytes received", "<report Truncation: No>"})},
        RetryCase{"RetryOff", {TcpBehaviour::Reply, 3000}, false, true, kTruncatedUdp},
        RetryCase{"ResetMovesOn", {TcpBehaviour::Reset, 0}, true, false,
                  Then({"Truncated, retrying over TCP...",
                        "Failed to receive the answer over TCP (Connection reset by peer)"})},
        RetryCase{"SilentTcpSharesTheTimeOut", {TcpBehaviour::ShortThenSilent, 1000}, true, false,
                  Then({"Truncated, retrying over TCP...", "DNS request timed-out"})},
        RetryCase{"NeverAcceptsSharesTheTimeOut", {TcpBehaviour::NeverAccept, 0}, true, false,
                  Then({"Truncated, retrying over TCP...", "DNS request timed-out"})}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

// TCP from the start: no datagram is sent, and the TCP worker announces itself.
TEST(TcpOnly, NoUdpAtAll) {
    TruncatingServer server({TcpBehaviour::Reply, 700});
    ASSERT_TRUE(server.Ok());
    QueryRequest request = Request({server.Address()});
    request.tcpOnly = true;
    OutputLog log;
    EXPECT_TRUE(RunToEnd(log, request, 2).answered);
    EXPECT_EQ(Flow(log), (std::vector<std::string>{"send", "700 bytes received", "<report Truncation: No>"}));
    EXPECT_EQ(server.udp.Queries(), 0);
    EXPECT_EQ(server.tcp.Received().size(), 1u);
}

// An abort while the TCP retry waits ends it at once; no further server is asked.
TEST(TcpRetryAbort, AbortStopsTheTcpWait) {
    TruncatingServer first({TcpBehaviour::ShortThenSilent, 1000});
    ScriptedServer second(ServerScript{.size = 150}, "127.0.0.2");
    ASSERT_TRUE(first.Ok());
    OutputLog log;
    const QueryOutcome outcome = RunToEnd(log, Request({first.Address(), second.Address()}), 30,
                                          [&](QueryCommand& command) {
                                              ASSERT_TRUE(first.tcp.WaitForQueries(1));
                                              command.Abort();
                                          });
    EXPECT_TRUE(outcome.aborted);
    EXPECT_EQ(Flow(log), Then({"Truncated, retrying over TCP...", "Operation aborted"}));
    EXPECT_EQ(second.Queries(), 0);
}

// Tells a waiting test when a row with the given text has been appended.
class RowSeen : public OutputListener {
public:
    explicit RowSeen(std::u16string text) : text_(std::move(text)) {}
    void RowsAppended(int, std::span<const OutputRowView> rows) override {
        for (const OutputRowView& r : rows) {
            if (r.text != text_) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            seen_ = true;
            changed_.notify_all();
        }
    }
    bool Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return seen_; });
    }

private:
    std::u16string text_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool seen_ = false;
};

// The command going away (the window closing) while the TCP retry waits ends the wait at once:
// with a time-out of 99 s, only the stop signal can end it within the test's limit.
TEST(TcpRetryAbort, DestroyingTheCommandStopsTheTcpWait) {
    TruncatingServer server({TcpBehaviour::NeverAccept, 0});
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    RowSeen retrying(u"Truncated, retrying over TCP...");
    log.AddListener(&retrying);
    DoneHooks hooks(99);
    {
        QueryCommand command(log, hooks);
        ASSERT_EQ(command.Start(Request({server.Address()})), QueryStartResult::Started);
        // The retry row is written just before the TCP worker starts.
        ASSERT_TRUE(retrying.Wait());
        ASSERT_EQ(Flow(log), Then({"Truncated, retrying over TCP..."}));
    }
    log.RemoveListener(&retrying);
    EXPECT_TRUE(hooks.Outcome().aborted);
    EXPECT_EQ(Flow(log), Then({"Truncated, retrying over TCP...", "Operation aborted"}));
}

}  // namespace
}  // namespace vexor
