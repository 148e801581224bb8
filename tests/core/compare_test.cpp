#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "present/comparison_json.h"
#include "query/answer_groups.h"
#include "query/query_command.h"
#include "query/query_runner.h"
#include "query_scripted_server.h"
#include "query_transport_support.h"
#include "text/text_encoding.h"
#include "wire/message.h"

namespace vexor {
namespace {

using testing::RowTexts;
using testing::ScriptedServer;
using testing::ServerScript;

// Keeps the comparisons a query made.
class ComparingHooks : public QueryHooks {
public:
    explicit ComparingHooks(int timeout) : timeout_(timeout) {}
    int TimeoutSeconds() override { return timeout_; }
    void ResetOutput(bool) override {}
    void ComparisonMade(const Comparison& c) override { comparisons.push_back(c); }
    void QueryFinished(const QueryOutcome&) override {}
    std::vector<Comparison> comparisons;

private:
    int timeout_;
};

QueryRequest CompareRequest(const std::vector<SocketAddress>& servers, int repeat = 1) {
    QueryRequest r = testing::RequestTo(servers);
    r.compare = true;
    r.repeat = repeat;
    return r;
}

// A server that answers only once another server has its query: asked one after another in list
// order (this one first), it would never answer. Function pointers hold no state: a latch of their own.
struct Latch {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};
Latch latch;
std::vector<std::vector<uint8_t>> OpenLatch(const std::vector<uint8_t>&) {
    std::lock_guard<std::mutex> lock(latch.mutex);
    latch.open = true;
    latch.changed.notify_all();
    return {};
}
std::vector<std::vector<uint8_t>> AwaitLatch(const std::vector<uint8_t>&) {
    std::unique_lock<std::mutex> lock(latch.mutex);
    latch.changed.wait_for(lock, std::chrono::seconds(10), [] { return latch.open; });
    return {};
}

// Five servers: one that waits for a later one (so the asks overlap), one silent, two that agree,
// one whose answer differs, one refused. Every server has its report in list order, the table
// says how each ended, and the groups hold the servers that agree.
TEST(Compare, AsksAtOnceReportsInListOrderAndGroupsAnswers) {
    ScriptedServer waiting({.size = 60, .sameSourceFirst = AwaitLatch});
    ScriptedServer silent({.reply = false});
    ScriptedServer agreeing({.size = 60, .sameSourceFirst = OpenLatch});
    ScriptedServer differing({.size = 70});
    SocketAddress refused;
    {
        ScriptedServer gone({.reply = false});
        refused = gone.Address();
    }
    ASSERT_TRUE(waiting.Ok() && silent.Ok() && agreeing.Ok() && differing.Ok());
    const std::vector<SocketAddress> servers = {waiting.Address(), silent.Address(), agreeing.Address(),
                                                differing.Address(), refused};
    OutputLog log;
    ComparingHooks hooks(1);
    QueryControl control;
    const QueryOutcome outcome = RunQuery(log, hooks, CompareRequest(servers), control);
    EXPECT_TRUE(outcome.answered);
    EXPECT_FALSE(outcome.aborted);

    ASSERT_EQ(hooks.comparisons.size(), 1u);
    const Comparison& c = hooks.comparisons[0];
    ASSERT_EQ(c.servers.size(), 5u);
    const ServerStatus want[] = {ServerStatus::Answered, ServerStatus::TimedOut, ServerStatus::Answered,
                                 ServerStatus::Answered, ServerStatus::Failed};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.servers[i].status, want[i]);
        EXPECT_EQ(c.servers[i].shownAs, ServerAddressText(servers[i]));
        EXPECT_EQ(c.servers[i].samples.size(), want[i] == ServerStatus::Answered ? 1u : 0u);
    }
    EXPECT_EQ(c.servers[4].error, "Failed to receive the answer: Connection refused");
    EXPECT_EQ(c.groups, (std::vector<std::vector<size_t>>{{0, 2}, {3}}));
    EXPECT_EQ(c.servers[0].group, 0);
    EXPECT_EQ(c.servers[3].group, 1);
    EXPECT_EQ(c.servers[1].group, -1);

    // The reports in list order, the silent server's time-out among them, then the comparison.
    std::vector<std::string> flow;
    for (const std::string& row : RowTexts(log)) {
        if (row.rfind("Sending query to ", 0) == 0 || row == "DNS request timed-out" ||
            row.rfind("Failed to receive", 0) == 0 || row.rfind("Comparison of ", 0) == 0 || row.rfind("Group ", 0) == 0)
            flow.push_back(row);
    }
    auto sending = [&](size_t i) { return "Sending query to " + ServerAddressText(servers[i]) + " (32 bytes)..."; };
    const std::string groups = "Group 1: " + ServerAddressText(servers[0]) + ", " + ServerAddressText(servers[2]);
    EXPECT_EQ(flow, (std::vector<std::string>{sending(0), sending(1), "DNS request timed-out", sending(2), sending(3),
                                              sending(4), "Failed to receive the answer: Connection refused",
                                              "Comparison of www.vexor.test IN A: 3 of 5 servers answered, 2 different answers",
                                              groups, "Group 2: " + ServerAddressText(servers[3])}));

    // The JSON document: every server with its status word, groups as indices.
    const auto doc = nlohmann::json::parse(ComparisonAsJson(c));
    EXPECT_EQ(doc["question"]["QTYPEname"], "A");
    EXPECT_EQ(doc["servers"].size(), 5u);
    EXPECT_EQ(doc["servers"][0]["status"], "answered");
    EXPECT_EQ(doc["servers"][0]["group"], 0);
    EXPECT_EQ(doc["servers"][0]["answerRRs"].size(), 1u);
    EXPECT_EQ(doc["servers"][1]["status"], "timeout");
    EXPECT_FALSE(doc["servers"][1].contains("group"));
    EXPECT_EQ(doc["servers"][4]["status"], "error");
    EXPECT_EQ(doc["servers"][4]["error"], "Failed to receive the answer: Connection refused");
    EXPECT_EQ(doc["groups"].size(), 2u);
    EXPECT_EQ(doc["groups"][0]["servers"].size(), 2u);
}

// --repeat: each server is asked that many times, each answered ask a sample; the table gives the
// spread. Every type is a comparison of its own.
TEST(Compare, RepeatAsksEachServerThatManyTimesPerType) {
    ScriptedServer a({.size = 60});
    ScriptedServer b({.size = 60});
    OutputLog log;
    ComparingHooks hooks(5);
    QueryControl control;
    QueryRequest request = CompareRequest({a.Address(), b.Address()}, 4);
    request.tickedTypes = {1, 28};
    request.onePerType = false;  // a comparison asks one question per message all the same
    RunQuery(log, hooks, request, control);
    EXPECT_EQ(a.Queries(), 8);
    EXPECT_EQ(b.Queries(), 8);
    ASSERT_EQ(hooks.comparisons.size(), 2u);
    EXPECT_EQ(hooks.comparisons[1].type, 28);
    for (const Comparison& c : hooks.comparisons) {
        EXPECT_EQ(c.repeat, 4);
        EXPECT_TRUE(c.Agree());
        for (const ComparedServer& s : c.servers) EXPECT_EQ(s.samples.size(), 4u);
    }
    const std::vector<std::string> rows = RowTexts(log);
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        "Server<30>Transport<10>Status<10>Code<10>Median ms<10>Fastest<10>Slowest<10>Group<06>Why"),
              rows.end());
}

// An abort ends a comparison at once: the servers still waiting say so, none has timed out.
TEST(Compare, AbortStopsEveryServer) {
    ScriptedServer silent1({.reply = false});
    ScriptedServer silent2({.reply = false});
    OutputLog log;
    ComparingHooks hooks(60);
    QueryCommand command(log, hooks);
    testing::RowSeen asked(u"Question: www.vexor.test. IN A");
    log.AddListener(&asked);
    ASSERT_EQ(command.Start(CompareRequest({silent1.Address(), silent2.Address()}, 3)), QueryStartResult::Started);
    ASSERT_TRUE(asked.Wait());
    ASSERT_TRUE(silent1.WaitForQueries(1) && silent2.WaitForQueries(1));
    command.Abort();
    command.Wait();
    log.RemoveListener(&asked);
    ASSERT_EQ(hooks.comparisons.size(), 1u);
    for (const ComparedServer& s : hooks.comparisons[0].servers) EXPECT_EQ(s.status, ServerStatus::Aborted);
    EXPECT_EQ(silent1.Queries(), 1);  // the repeats after an abort send nothing
    const std::vector<std::string> rows = RowTexts(log);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Operation aborted"), 2);
}

// Hand-written replies to www.vexor.test A: the header, the question, then the answer records.
std::vector<uint8_t> Reply(uint8_t rcode, std::initializer_list<std::vector<uint8_t>> records) {
    std::vector<uint8_t> m = {0x12, 0x34, 0x81, static_cast<uint8_t>(0x80 | rcode), 0, 1, 0,
                              static_cast<uint8_t>(records.size()), 0, 0, 0, 0,
                              3, 'w', 'w', 'w', 5, 'v', 'e', 'x', 'o', 'r', 4, 't', 'e', 's', 't', 0, 0, 1, 0, 1};
    for (const auto& r : records) m.insert(m.end(), r.begin(), r.end());
    return m;
}
// A CNAME record owned by the question's name (a pointer to it), TTL `ttl`, with the given data.
std::vector<uint8_t> Cname(uint8_t ttl, std::vector<uint8_t> data) {
    std::vector<uint8_t> r = {0xC0, 12, 0, 5, 0, 1, 0, 0, 0, ttl, 0, static_cast<uint8_t>(data.size())};
    for (uint8_t b : data) r.push_back(b);  // (insert trips a false -Warray-bounds in GCC 12)
    return r;
}
// The same owned by a name written out, in the case given.
std::vector<uint8_t> CnameOwned(std::string_view owner, uint8_t ttl, std::vector<uint8_t> data) {
    std::vector<uint8_t> r;
    size_t start = 0;
    while (start < owner.size()) {
        const size_t dot = std::min(owner.find('.', start), owner.size());
        r.push_back(static_cast<uint8_t>(dot - start));
        r.insert(r.end(), owner.begin() + start, owner.begin() + dot);
        start = dot + 1;
    }
    r.push_back(0);
    const std::vector<uint8_t> tail = Cname(ttl, std::move(data));
    r.insert(r.end(), tail.begin() + 2, tail.end());
    return r;
}

AnswerSet SetOf(const std::vector<uint8_t>& bytes) {
    Message m;
    ParseMessage(bytes.data(), bytes.size(), m);
    EXPECT_TRUE(m.Complete());
    return AnswerSetOf(m);
}

// Records compare as sets of owner, class, type and data: the TTL, the order, repeats, the case
// of names and their compression do not tell servers apart; the data and the response code do.
TEST(Compare, AnswersCompareAsSetsOfRecords) {
    const std::vector<uint8_t> target = {2, 'c', 'n', 4, 't', 'e', 's', 't', 0};                 // cn.test.
    const std::vector<uint8_t> upper = {2, 'C', 'N', 4, 'T', 'E', 's', 't', 0};                  // CN.TEst.
    const std::vector<uint8_t> compressed = {2, 'c', 'n', 0xC0, 22};                             // cn. + test.
    const std::vector<uint8_t> other = {2, 'c', 'x', 4, 't', 'e', 's', 't', 0};                  // cx.test.
    const AnswerSet base = SetOf(Reply(0, {Cname(60, target)}));
    struct Case { const char* what; std::vector<uint8_t> reply; bool same; };
    const Case cases[] = {
        {"another TTL", Reply(0, {Cname(5, target)}), true},
        {"names in another case", Reply(0, {CnameOwned("WWW.Vexor.TEST", 60, upper)}), true},
        {"a compressed name in the data", Reply(0, {Cname(60, compressed)}), true},
        {"the record twice", Reply(0, {Cname(60, target), Cname(9, target)}), true},
        {"another target", Reply(0, {Cname(60, other)}), false},
        {"a record more", Reply(0, {Cname(60, target), Cname(60, other)}), false},
        {"another owner", Reply(0, {CnameOwned("www.vexor.tesu", 60, target)}), false},
        {"another response code", Reply(2, {Cname(60, target)}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SetOf(c.reply) == base, c.same);
    }
    // Order does not matter either.
    EXPECT_EQ(SetOf(Reply(0, {Cname(1, other), Cname(1, target)})), SetOf(Reply(0, {Cname(2, target), Cname(2, other)})));

    const std::optional<AnswerSet> sets[] = {base, std::nullopt, SetOf(Reply(3, {})), base, SetOf(Reply(3, {}))};
    EXPECT_EQ(GroupAnswerSets(sets), (std::vector<std::vector<size_t>>{{0, 3}, {2, 4}}));
}

}  // namespace
}  // namespace vexor
