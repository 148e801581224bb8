#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <chrono>
#include <thread>

#include "text/text_encoding.h"
#include "query/query_command.h"
#include "query/query_name.h"
#include "query/query_runner.h"
#include "query_scripted_server.h"

namespace vexor {
namespace {

using testing::ScriptedServer;
using testing::ServerScript;

// Records every hook call in order; the time-outs come from a list (the last one repeats).
class RecordingHooks : public QueryHooks {
public:
    std::vector<int> timeouts = {5};

    int TimeoutSeconds() override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back("timeout");
        const int t = timeouts[std::min(asked_, timeouts.size() - 1)];
        ++asked_;
        return t;
    }
    void ResetOutput(bool clear) override { Record(clear ? "reset(clear)" : "reset"); }
    void QueryStarted() override { Record("started"); }
    void WorkerBusy(bool busy) override { Record(busy ? "busy" : "idle"); }
    void QueryFinished(const QueryOutcome& outcome) override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back("finished");
        outcome_ = outcome;
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    QueryOutcome Outcome() {
        std::lock_guard<std::mutex> lock(mutex_);
        return outcome_;
    }

private:
    void Record(const char* what) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(what);
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
    size_t asked_ = 0;
    QueryOutcome outcome_;
};

// Calls `action` (on the writing thread) the first time a row starting with `prefix` is appended.
class RowTrigger : public OutputListener {
public:
    RowTrigger(std::u16string prefix, std::function<void()> action)
        : prefix_(std::move(prefix)), action_(std::move(action)) {}
    void RowsAppended(int, std::span<const OutputRowView> rows) override {
        for (const OutputRowView& r : rows) {
            if (!fired_ && r.text.rfind(prefix_, 0) == 0) {
                fired_ = true;
                action_();
            }
        }
    }

private:
    std::u16string prefix_;
    std::function<void()> action_;
    bool fired_ = false;
};

QueryServerRow Row(const ScriptedServer& server, bool ticked = true) {
    QueryServerRow row;
    row.ticked = ticked;
    row.address = server.Address();
    return row;
}

QueryRequest Request(std::vector<QueryServerRow> servers, std::vector<uint16_t> types = {1}) {
    QueryRequest r;
    r.name = u"www.vexor.test";
    r.typeRowCount = 40;
    r.tickedTypes = std::move(types);
    r.servers = std::move(servers);
    return r;
}

// The rows reduced to what the ordering rules are about: the command's and the worker's rows,
// with the report folded into one "<report>" entry.
std::vector<std::string> Flow(const OutputLog& log) {
    std::vector<std::string> out;
    for (const OutputRow& row : log.Rows()) {
        std::string text = Utf16ToUtf8(row.text);
        if (row.kind == LogTitle || row.kind == LogError) {
            out.push_back(text);
        } else if (row.kind == LogProgress) {
            out.push_back(text.rfind("Sending query to ", 0) == 0 ? "send"
                          : text.rfind("Question: ", 0) == 0     ? "question"
                                                                 : "received");
        } else if (out.empty() || out.back() != "<report>") {
            out.push_back("<report>");
        }
    }
    return out;
}

uint16_t QuestionCount(const std::vector<uint8_t>& m) { return static_cast<uint16_t>(m[4] << 8 | m[5]); }
uint16_t FirstQuestionType(const std::vector<uint8_t>& m) {
    size_t p = 12;
    while (p < m.size() && m[p] != 0) p += m[p] + 1;
    return static_cast<uint16_t>(m[p + 1] << 8 | m[p + 2]);
}

TEST(QueryName, ReverseSuffix) {
    EXPECT_EQ(QueryNameWithSuffix(u"1.2.0.192", ReverseLookup::IPv4), u"1.2.0.192.in-addr.arpa.");
    EXPECT_EQ(QueryNameWithSuffix(u"1.0", ReverseLookup::IPv6), u"1.0.ip6.arpa.");
    EXPECT_EQ(QueryNameWithSuffix(u"x.", ReverseLookup::IPv4), u"x..in-addr.arpa.");
    EXPECT_EQ(QueryNameWithSuffix(u"ab.cde.f", ReverseLookup::No), u"ab.cde.f");
}

// Bad input is refused before anything happens: no hook, no row.
TEST(QueryCommand, ValidationIsSynchronous) {
    struct Case { std::u16string name; int rows; std::vector<uint16_t> types; QueryStartResult want; };
    const Case cases[] = {
        {u"", 40, {1}, QueryStartResult::EmptyName},
        {u"", 0, {}, QueryStartResult::EmptyName},  // the name is checked first
        {u"x", 0, {1}, QueryStartResult::NoType},
        {u"x", -1, {1}, QueryStartResult::NoType},
        {u"x", 40, {}, QueryStartResult::NoType},
        {u"caf\u00e9\u2615.example", 40, {1}, QueryStartResult::BadName},  // no IDNA form
    };
    for (const Case& c : cases) {
        OutputLog log;
        RecordingHooks hooks;
        QueryCommand command(log, hooks);
        QueryRequest r;
        r.name = c.name;
        r.typeRowCount = c.rows;
        r.tickedTypes = c.types;
        EXPECT_EQ(command.Start(r), c.want);
        EXPECT_FALSE(command.Running());
        command.Wait();
        EXPECT_EQ(log.Size(), 0u);
        EXPECT_TRUE(hooks.Calls().empty());
    }
}

// Unticked rows are skipped; a ticked row without an entry counts as ticked but is not asked.
TEST(QueryCommand, NoServerTickedAfterTheTitle) {
    ScriptedServer server({});
    OutputLog log;
    RecordingHooks hooks;
    QueryCommand command(log, hooks);

    QueryRequest r = Request({Row(server, false)});
    r.clearOutput = true;
    ASSERT_EQ(command.Start(r), QueryStartResult::Started);
    command.Wait();
    EXPECT_EQ(Flow(log), (std::vector<std::string>{"Resolving www.vexor.test..."}));
    EXPECT_TRUE(hooks.Outcome().noServerTicked);
    EXPECT_EQ(hooks.Outcome().firstLine, 0);
    EXPECT_EQ(hooks.Calls(), (std::vector<std::string>{"reset(clear)", "started", "finished"}));

    QueryServerRow noEntry = Row(server);
    noEntry.hasEntry = false;
    ASSERT_EQ(command.Start(Request({noEntry})), QueryStartResult::Started);
    command.Wait();
    EXPECT_FALSE(hooks.Outcome().noServerTicked);
    EXPECT_FALSE(hooks.Outcome().answered);
    EXPECT_EQ(hooks.Outcome().firstLine, 1);
    EXPECT_EQ(server.Queries(), 0);
}

// A silent server times out (time-out read per server; 0 fires at once), the next one answers
// with "name error", and that reply ends the query: the third is never asked.
TEST(QueryCommand, TimeOutThenFirstReplyEndsTheQuery) {
    ScriptedServer silent({.reply = false});
    ScriptedServer nameError({.reply = true, .size = 0, .rcode = 3});
    ScriptedServer third({});
    OutputLog log;
    RecordingHooks hooks;
    hooks.timeouts = {0, 5};
    QueryCommand command(log, hooks);
    ASSERT_EQ(command.Start(Request({Row(silent), Row(nameError), Row(third)})), QueryStartResult::Started);
    command.Wait();

    EXPECT_EQ(Flow(log), (std::vector<std::string>{"Resolving www.vexor.test...", "question", "send", "DNS request timed-out",
                                                   "send", "received", "<report>"}));
    EXPECT_EQ(third.Queries(), 0);
    const QueryOutcome o = hooks.Outcome();
    EXPECT_TRUE(o.answered);
    EXPECT_FALSE(o.aborted);
    EXPECT_EQ(hooks.Calls(), (std::vector<std::string>{"reset", "started", "timeout", "busy", "idle", "timeout",
                                                       "busy", "idle", "finished"}));
}

// One result per server asked, in order: the silent one timed out after its message went out,
// the next one answered; the third is not asked.
TEST(QueryRunner, OneResultPerServerAsked) {
    ScriptedServer silent({.reply = false});
    ScriptedServer answering({.size = 80});
    ScriptedServer third({});
    OutputLog log;
    RecordingHooks hooks;
    hooks.timeouts = {0, 5};
    QueryControl control;
    const QueryOutcome o = RunQuery(log, hooks, Request({Row(silent), Row(answering), Row(third)}), control);
    ASSERT_EQ(o.exchanges.size(), 2u);
    const ExchangeResult& timedOut = o.exchanges[0];
    EXPECT_TRUE(SameSocketAddress(timedOut.server, silent.Address()));
    EXPECT_EQ(timedOut.transport, TransportKind::Udp);
    EXPECT_EQ(timedOut.failure, ExchangeFailure::TimedOut);
    EXPECT_TRUE(timedOut.reply.empty());
    const ExchangeResult& answered = o.exchanges[1];
    EXPECT_TRUE(SameSocketAddress(answered.server, answering.Address()));
    EXPECT_EQ(answered.transport, TransportKind::Udp);
    EXPECT_TRUE(answered.Answered());
    EXPECT_EQ(answered.bytesSent, 32u);
    EXPECT_EQ(answered.bytesReceived, 80u);
    ASSERT_EQ(answered.reply.size(), 80u);
    ASSERT_EQ(answering.Queries(), 1);
    EXPECT_EQ(answered.reply[0], answering.Received()[0][0]);  // the reply to the message sent
    EXPECT_EQ(std::string(TransportName(answered.transport)), "udp");
}

// An abort that comes while the worker writes its report (forced from inside the report) still
// gives its row, after the whole report; no further server is asked.
TEST(QueryCommand, AbortDuringTheReportIsWrittenAfterIt) {
    ScriptedServer first({});
    ScriptedServer second({});
    OutputLog log;
    RecordingHooks hooks;
    QueryCommand command(log, hooks);
    RowTrigger trigger(u"The Response Contains:", [&] { command.Abort(); });
    log.AddListener(&trigger);
    ASSERT_EQ(command.Start(Request({Row(first), Row(second)})), QueryStartResult::Started);
    command.Wait();
    log.RemoveListener(&trigger);

    EXPECT_EQ(Flow(log), (std::vector<std::string>{"Resolving www.vexor.test...", "question", "send", "received", "<report>",
                                                   "Operation aborted"}));
    EXPECT_EQ(second.Queries(), 0);
    EXPECT_TRUE(hooks.Outcome().answered);
    EXPECT_TRUE(hooks.Outcome().aborted);
}

// An abort between two servers (while the command writes its time-out row) stops the query
// before the next server is asked; the time-out row already says why this server ended.
TEST(QueryCommand, AbortBetweenServers) {
    ScriptedServer silent({.reply = false});
    ScriptedServer second({});
    OutputLog log;
    RecordingHooks hooks;
    hooks.timeouts = {0};
    QueryCommand command(log, hooks);
    RowTrigger trigger(u"DNS request timed-out", [&] { command.Abort(); });
    log.AddListener(&trigger);
    ASSERT_EQ(command.Start(Request({Row(silent), Row(second)})), QueryStartResult::Started);
    command.Wait();
    log.RemoveListener(&trigger);

    EXPECT_EQ(Flow(log), (std::vector<std::string>{"Resolving www.vexor.test...", "question", "send", "DNS request timed-out"}));
    EXPECT_EQ(second.Queries(), 0);
    EXPECT_TRUE(hooks.Outcome().aborted);
    EXPECT_FALSE(hooks.Outcome().answered);
}

// Start() while a query runs asks it to stop; the finished hook is the last call, and a new
// query can be started from inside it.
TEST(QueryCommand, StartWhileRunningAborts) {
    ScriptedServer silent({.reply = false});
    OutputLog log;
    RecordingHooks hooks;
    hooks.timeouts = {30};
    QueryCommand command(log, hooks);
    ASSERT_EQ(command.Start(Request({Row(silent)})), QueryStartResult::Started);
    ASSERT_TRUE(silent.WaitForQueries(1));
    EXPECT_TRUE(command.Running());
    EXPECT_EQ(command.Start(Request({Row(silent)})), QueryStartResult::AbortRequested);
    command.Wait();
    EXPECT_FALSE(command.Running());
    EXPECT_EQ(Flow(log).back(), "Operation aborted");
    EXPECT_EQ(hooks.Calls().back(), "finished");
    EXPECT_EQ(silent.Queries(), 1);
}

// A query run on the caller's thread: an abort from another thread (started once the query
// counts as running) ends its exchange; a caller that could not set up gets the thread's row.
TEST(QueryCommand, RunHereOnTheCallingThread) {
    {
        ScriptedServer silent({.reply = false});
        OutputLog log;
        RecordingHooks hooks;
        hooks.timeouts = {30};
        QueryCommand command(log, hooks);
        std::thread aborter;
        const QueryStartResult r = command.RunHere(Request({Row(silent)}), [&] {
            aborter = std::thread([&] {
                EXPECT_TRUE(silent.WaitForQueries(1));
                command.Abort();
            });
            return 0;
        });
        aborter.join();
        EXPECT_EQ(r, QueryStartResult::Started);
        EXPECT_EQ(Flow(log), (std::vector<std::string>{"Resolving www.vexor.test...", "question", "send", "Operation aborted"}));
        EXPECT_TRUE(hooks.Outcome().aborted);
        EXPECT_EQ(hooks.Calls().back(), "finished");
        EXPECT_FALSE(command.Running());
    }
    {
        ScriptedServer server({});
        OutputLog log;
        RecordingHooks hooks;
        QueryCommand command(log, hooks);
        EXPECT_EQ(command.RunHere(Request({Row(server)}), [] { return EAGAIN; }), QueryStartResult::Started);
        EXPECT_EQ(Flow(log), (std::vector<std::string>{"Failed to create the query thread: Resource temporarily unavailable"}));
        EXPECT_EQ(hooks.Calls(), (std::vector<std::string>{"finished"}));
        EXPECT_EQ(server.Queries(), 0);
        // Validation as for Start: nothing is called.
        QueryRequest unnamed = Request({Row(server)});
        unnamed.name.clear();
        EXPECT_EQ(command.RunHere(unnamed, [] { return 0; }), QueryStartResult::EmptyName);
        EXPECT_EQ(hooks.Calls().size(), 1u);
    }
}

// Interrupt, as a signal handler calls it (no lock taken), stops a query run on the caller's
// thread at once: its exchange, and a comparison's wait for the servers asked on other threads.
TEST(QueryCommand, InterruptStopsWhatRunHereRuns) {
    for (const bool compare : {false, true}) {
        SCOPED_TRACE(compare ? "comparison" : "exchange");
        ScriptedServer silent({.reply = false});
        ScriptedServer second({.reply = false});
        OutputLog log;
        RecordingHooks hooks;
        hooks.timeouts = {30};
        QueryCommand command(log, hooks);
        QueryRequest request = Request({Row(silent), Row(second)});
        request.compare = compare;
        std::thread interrupter;
        const auto began = std::chrono::steady_clock::now();
        command.RunHere(request, [&] {
            interrupter = std::thread([&] {
                EXPECT_TRUE(silent.WaitForQueries(1) && (!compare || second.WaitForQueries(1)));
                command.Interrupt();
            });
            return 0;
        });
        interrupter.join();
        // Well before the time-out of 30 s.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(15));
        EXPECT_TRUE(hooks.Outcome().aborted);
        EXPECT_EQ(second.Queries(), compare ? 1 : 0);
    }
}

// The query's stop signal could not be made (no descriptor was left): the row with the system's
// reason, nothing is sent, and no further server is tried.
TEST(QueryRunner, StopSignalCreationFailure) {
    ScriptedServer a({}), b({});
    OutputLog log;
    RecordingHooks hooks;
    std::unique_ptr<QueryControl> control;
    {
        // Only the descriptors already open are allowed while the control is made.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
        const int lowestFree = eventfd(0, EFD_CLOEXEC);
        ASSERT_GE(lowestFree, 0);
        close(lowestFree);
        rlimit low = saved;
        low.rlim_cur = static_cast<rlim_t>(lowestFree);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        control = std::make_unique<QueryControl>();
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    }
    const QueryOutcome o = RunQuery(log, hooks, Request({Row(a), Row(b)}), *control);
    EXPECT_EQ(Flow(log), (std::vector<std::string>{"Resolving www.vexor.test...", "question",
                                                   "Failed to create the query thread: Too many open files"}));
    ASSERT_EQ(o.exchanges.size(), 1u);
    EXPECT_EQ(o.exchanges[0].failure, ExchangeFailure::NoThread);
    EXPECT_FALSE(o.answered);
    EXPECT_FALSE(o.noServerTicked);
    EXPECT_EQ(a.Queries() + b.Queries(), 0);
}

// A name the wire cannot carry: the title, the failure row with its reason, no server and no
// "started".
TEST(QueryRunner, PacketFailure) {
    // Three labels of 63 bytes and one of 48: 241 bytes in wire form, 255 with "in-addr.arpa".
    const std::u16string label(63, u'a');
    const std::u16string fits = label + u"." + label + u"." + label + u"." + std::u16string(48, u'b');
    struct Case {
        std::u16string name;
        ReverseLookup reverse;
        const char* reason;
    } cases[] = {
        {std::u16string(300, u'a'), ReverseLookup::No, "a label is longer than 63 bytes"},
        {u"www..example.test", ReverseLookup::No, "a label is empty"},
        {u".www.example.test", ReverseLookup::No, "a label is empty"},
        {std::u16string(64, u'x') + u".example.test", ReverseLookup::No, "a label is longer than 63 bytes"},
        {fits + u"b", ReverseLookup::IPv4, "the name is longer than 255 bytes"},
        {u"1.2.0.192.", ReverseLookup::IPv4, "a label is empty"},
        {label + u"." + label + u"." + label + u"." + label, ReverseLookup::No, "the name is longer than 255 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        ScriptedServer a({});
        OutputLog log;
        RecordingHooks hooks;
        QueryControl control;
        QueryRequest r = Request({Row(a)});
        r.name = c.name;
        r.reverse = c.reverse;
        const QueryOutcome o = RunQuery(log, hooks, r, control);
        EXPECT_TRUE(o.packetFailed);
        EXPECT_FALSE(o.noServerTicked);
        EXPECT_EQ(Flow(log).back(), std::string("Failed to create the query packet: ") + c.reason);
        EXPECT_EQ(log.Size(), 2u);
        EXPECT_EQ(hooks.Calls(), (std::vector<std::string>{"reset"}));
        EXPECT_EQ(a.Queries(), 0);
    }
    // The longest name that fits is sent.
    ScriptedServer a({});
    OutputLog log;
    RecordingHooks hooks;
    QueryControl control;
    QueryRequest r = Request({Row(a)});
    r.name = fits;
    r.reverse = ReverseLookup::IPv4;
    EXPECT_TRUE(RunQuery(log, hooks, r, control).answered);
    ASSERT_EQ(a.Queries(), 1);
    EXPECT_EQ(a.Received()[0].size(), 12u + 255 + 4);
}

// A server that refuses (ICMP port unreachable) fails at once, long before its time-out, and
// the next ticked server is asked.
TEST(QueryRunner, RefusingServerFailsAtOnce) {
    sockaddr_in closed{};
    {
        ScriptedServer gone({.reply = false});
        closed = gone.Address();
    }
    ScriptedServer server({});
    OutputLog log;
    RecordingHooks hooks;
    hooks.timeouts = {60};
    QueryControl control;
    QueryServerRow refusing = Row(server);
    refusing.address = closed;
    EXPECT_TRUE(RunQuery(log, hooks, Request({refusing, Row(server)}), control).answered);
    EXPECT_EQ(Flow(log), (std::vector<std::string>{"Resolving www.vexor.test...", "question", "send",
                                                   "Failed to receive the answer: Connection refused", "send", "received", "<report>"}));
}

// At most 62 questions in one message; one question per message in row order in the other mode,
// under a single title row.
TEST(QueryRunner, QuestionsPerMessage) {
    std::vector<uint16_t> many;
    for (uint16_t t = 1; t <= 70; ++t) many.push_back(t);
    {
        ScriptedServer server({});
        OutputLog log;
        RecordingHooks hooks;
        QueryControl control;
        EXPECT_TRUE(RunQuery(log, hooks, Request({Row(server)}, many), control).answered);
        ASSERT_EQ(server.Queries(), 1);
        EXPECT_EQ(QuestionCount(server.Received()[0]), 62);
    }
    {
        ScriptedServer silent({.reply = false});
        ScriptedServer server({});
        OutputLog log;
        RecordingHooks hooks;
        hooks.timeouts = {0, 5, 0, 5, 0, 5};
        QueryControl control;
        QueryRequest r = Request({Row(silent), Row(server)}, {1, 15, 16});
        r.onePerType = true;
        EXPECT_TRUE(RunQuery(log, hooks, r, control).answered);
        std::vector<uint16_t> asked;
        for (const auto& m : server.Received()) {
            EXPECT_EQ(QuestionCount(m), 1);
            asked.push_back(FirstQuestionType(m));
        }
        EXPECT_EQ(asked, (std::vector<uint16_t>{1, 15, 16}));
        // each type starts again with the first server (its datagrams are read on its own thread)
        EXPECT_TRUE(silent.WaitForQueries(3));
        EXPECT_EQ(silent.Queries(), 3);
        const auto flow = Flow(log);
        EXPECT_EQ(std::count(flow.begin(), flow.end(), "Resolving www.vexor.test..."), 1);
        EXPECT_EQ(std::count(flow.begin(), flow.end(), "DNS request timed-out"), 3);
        const auto calls = hooks.Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "started"), 1);
    }
}

// A name with non-ASCII letters: the title row shows it as typed, the message carries its
// A-labels, and the reply reaches the hook with the server it came from.
TEST(QueryRunner, InternationalNameIsSentInItsIdnaForm) {
    class ReplyHooks : public RecordingHooks {
    public:
        void ReplyReceived(const ReceivedReply& reply) override {
            transport = reply.transport;
            message.assign(reply.message.begin(), reply.message.end());
            address = NumericAddressText(reply.server);
            port = ntohs(reinterpret_cast<const sockaddr_in*>(reply.server.Get())->sin_port);
        }
        std::string transport;
        std::vector<uint8_t> message;
        std::string address;
        uint16_t port = 0;
    };
    ScriptedServer server({.size = 80});
    OutputLog log;
    ReplyHooks hooks;
    QueryControl control;
    QueryRequest r = Request({Row(server)}, {28});
    r.name = u"B\u00fccher.Example";
    ASSERT_TRUE(RunQuery(log, hooks, r, control).answered);
    EXPECT_EQ(Utf16ToUtf8(log.Rows()[0].text), "Resolving B\u00fccher.Example...");
    ASSERT_EQ(server.Queries(), 1);
    const std::vector<uint8_t> m = server.Received()[0];
    // ID, flags (RD), 1 question; the name's labels, type AAAA, class IN.
    static constexpr char kQuestion[] = "\x0dxn--bcher-kva\x07" "example\x00\x00\x1c\x00\x01";
    const std::string question(kQuestion, sizeof kQuestion - 1);
    ASSERT_EQ(m.size(), 12 + question.size());
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + 2, m.begin() + 12),
              (std::vector<uint8_t>{0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(m.begin() + 12, m.end()), question);
    EXPECT_EQ(hooks.transport, "udp");
    EXPECT_EQ(hooks.message.size(), 80u);
    EXPECT_EQ(hooks.message[0], m[0]);
    EXPECT_EQ(hooks.address, "127.0.0.1");
    EXPECT_EQ(hooks.port, ntohs(server.Address().sin_port));
}

// Destroying the command while it waits on a silent server aborts and joins at once.
TEST(QueryCommand, DestructorAbortsARunningQuery) {
    ScriptedServer silent({.reply = false});
    OutputLog log;
    RecordingHooks hooks;
    hooks.timeouts = {60};
    {
        QueryCommand command(log, hooks);
        ASSERT_EQ(command.Start(Request({Row(silent)})), QueryStartResult::Started);
        ASSERT_TRUE(silent.WaitForQueries(1));
    }
    EXPECT_EQ(Flow(log).back(), "Operation aborted");
}

// --validate: the message goes with CD and DO; the records validation needs are asked of the same
// server (CD and DO too); the verdict's row ends the answer's report and its hook follows it; an
// abort while a record is fetched ends validation at once, Indeterminate.
TEST(QueryCommand, ValidationAsksTheSameServerAndAnAbortStopsIt) {
    char path[] = "/tmp/vexor-anchor-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string anchor = ". IN DNSKEY 257 3 15 l02Woi0iS8Aa25FQkUd9RMzZHJpBoRQwAQEX1SxZJA4=\n";
    ASSERT_EQ(write(fd, anchor.data(), anchor.size()), static_cast<ssize_t>(anchor.size()));
    close(fd);
    struct Case {
        const char* name;
        int replies;  // the server answers the query, and then the fetches or not
        std::string row;
        bool aborted;
    };
    const Case cases[] = {
        // The server's replies are empty: the root has no key to enter the chain by.
        {"answered", -1, "DNSSEC: Bogus (no DNSKEY records for .)", false},
        {"aborted while fetching", 1, "DNSSEC: Indeterminate (the DNSKEY records of . could not be fetched: aborted)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({.replies = c.replies});
        OutputLog log;
        RecordingHooks hooks;
        QueryCommand command(log, hooks);
        QueryRequest request = Request({Row(server)});
        request.validate = true;
        request.trustAnchorPath = path;
        std::thread aborter;
        if (c.aborted) aborter = std::thread([&] {
            if (server.WaitForQueries(2)) command.Abort();
        });
        ASSERT_EQ(command.Start(std::move(request)), QueryStartResult::Started);
        command.Wait();
        if (aborter.joinable()) aborter.join();

        std::vector<std::string> flow = Flow(log);
        ASSERT_GE(flow.size(), 2u);
        // The verdict is an error row (Bogus, Indeterminate) right after the report.
        std::vector<std::string> expected{"Resolving www.vexor.test...", "question", "send", "received", "<report>", c.row};
        if (c.aborted) expected.push_back("Operation aborted");
        EXPECT_EQ(flow, expected);
        const QueryOutcome outcome = hooks.Outcome();
        ASSERT_EQ(outcome.validations.size(), 1u);
        EXPECT_EQ(outcome.validations[0].question, "www.vexor.test. A");
        EXPECT_EQ(outcome.aborted, c.aborted);
        const auto received = server.Received();
        ASSERT_EQ(received.size(), 2u);
        for (const auto& query : received) {
            EXPECT_EQ(query[3] & 0x10, 0x10);   // CD
            EXPECT_EQ(query[11], 1);            // one OPT record
            EXPECT_EQ(query[query.size() - 4] & 0x80, 0x80);  // its DO flag
        }
        EXPECT_EQ(received[1][received[1].size() - 14], 48);  // the second asks for the root's DNSKEY
    }
    unlink(path);
}

}  // namespace
}  // namespace vexor
