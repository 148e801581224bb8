// The query command against the fixture's nsd on 127.0.0.77 (and a scripted silent server).
#include <gtest/gtest.h>

#include <chrono>

#include "e2e_support.h"
#include "query_scripted_server.h"

namespace vexor::e2e {
namespace {

using vexor::testing::ScriptedServer;
using vexor::testing::ServerScript;

constexpr uint16_t kA = 1, kNS = 2, kCNAME = 5, kSOA = 6, kPTR = 12, kMX = 15, kTXT = 16, kAAAA = 28, kSRV = 33;

TEST(QueryE2E, OneType) {
    OutputLog log;
    const QueryOutcome o = RunToEnd(log, Request(u"www.vexor.test", {kA}, {FixtureServer()}), 2);
    EXPECT_TRUE(o.answered);
    EXPECT_EQ(o.firstLine, 0);
    const auto rows = Texts(log);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], "Resolving www.vexor.test...");
    EXPECT_EQ(rows[1], "Question: www.vexor.test. IN A");
    EXPECT_EQ(rows[2], "Sending query to 127.0.0.77 (32 bytes)...");
    EXPECT_EQ(rows[3].rfind(" bytes received in ") != std::string::npos, true);
    EXPECT_EQ(Count(rows, "Response Code [0]: No Error"), 1);
    EXPECT_EQ(Count(rows, "www.vexor.test<20>IN<05>A<10>3600<10>192.0.2.80"), 1);
}

// Servers answer a message of several questions with a bare Format Error header; it is still a
// reply, so the query ends there.
TEST(QueryE2E, NineTypesInOneMessage) {
    OutputLog log;
    const QueryOutcome o = RunToEnd(
        log, Request(u"www.vexor.test", {kA, kAAAA, kSRV, kNS, kCNAME, kSOA, kPTR, kMX, kTXT}, {FixtureServer(), FixtureServer()}), 2);
    EXPECT_TRUE(o.answered);
    const auto rows = Texts(log);
    EXPECT_EQ(Count(rows, "Sending query to 127.0.0.77 (80 bytes)..."), 1);
    EXPECT_EQ(Count(rows, "12 bytes received in "), 1);
    EXPECT_EQ(Count(rows, "Response Code [1]: Format Error"), 1);
}

// One message per type: every type gets its own answer under one title row.
TEST(QueryE2E, OneQueryPerType) {
    OutputLog log;
    QueryRequest r = Request(u"www.vexor.test", {kA, kMX, kTXT}, {FixtureServer()});
    r.name = u"vexor.test";
    r.onePerType = true;
    EXPECT_TRUE(RunToEnd(log, r, 2).answered);
    const auto rows = Texts(log);
    EXPECT_EQ(Count(rows, "Resolving "), 1);
    EXPECT_EQ(Count(rows, "Sending query to 127.0.0.77 (28 bytes)..."), 3);
    EXPECT_EQ(Count(rows, "Response Code [0]: No Error"), 3);
    EXPECT_EQ(Count(rows, "vexor.test<20>IN<05>MX<10>3600<10>Preference: 10, Mail Exchanger: mail.vexor.test"), 1);

    OutputLog www;
    r.name = u"www.vexor.test";
    EXPECT_TRUE(RunToEnd(www, r, 2).answered);
    const auto wrows = Texts(www);
    // Answers in type order: the address first, the strings last.
    const int a = IndexOf(wrows, "www.vexor.test<20>IN<05>A<10>3600<10>192.0.2.80");
    const int txt = IndexOf(wrows, "www.vexor.test<20>IN<05>TEXT<10>3600<10>v=test1");
    ASSERT_GE(a, 0);
    ASSERT_GE(txt, 0);
    EXPECT_LT(a, txt);
    EXPECT_EQ(Count(wrows, "<45>second string"), 1);
}

TEST(QueryE2E, ReverseLookup) {
    OutputLog log;
    QueryRequest r = Request(u"80.2.0.192", {kPTR}, {FixtureServer()});
    r.reverse = ReverseLookup::IPv4;
    EXPECT_TRUE(RunToEnd(log, r, 2).answered);
    const auto rows = Texts(log);
    EXPECT_EQ(rows[0], "Resolving 80.2.0.192.in-addr.arpa....");
    EXPECT_EQ(Count(rows, "80.2.0.192.in-addr.arpa<20>IN<05>PTR<10>3600<10>www.vexor.test"), 1);
}

// A first server that never answers: its time-out row, then nsd's report.
TEST(QueryE2E, SilentServerThenNsd) {
    ScriptedServer silent({.reply = false});
    ASSERT_TRUE(silent.Ok());
    OutputLog log;
    const auto start = std::chrono::steady_clock::now();
    const QueryOutcome o = RunToEnd(log, Request(u"www.vexor.test", {kA}, {ServerAt(silent.Address()), FixtureServer()}), 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(o.answered);
    const auto rows = Texts(log);
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[1], "Question: www.vexor.test. IN A");
    EXPECT_EQ(rows[2], "Sending query to 127.0.0.1 (32 bytes)...");
    EXPECT_EQ(rows[3], "DNS request timed-out");
    EXPECT_EQ(rows[4], "Sending query to 127.0.0.77 (32 bytes)...");
    EXPECT_NE(rows[5].find(" bytes received in "), std::string::npos);
    EXPECT_EQ(silent.Queries(), 1);
    // The silent server was given its whole second.
    EXPECT_GE(elapsed, std::chrono::milliseconds(990));
}

// Abort while a worker waits: "Operation aborted" and the rest of the servers left alone.
TEST(QueryE2E, AbortWhileWaiting) {
    ScriptedServer silent({.reply = false});
    ASSERT_TRUE(silent.Ok());
    OutputLog log;
    FixedHooks hooks(60);
    QueryCommand command(log, hooks);
    ASSERT_EQ(command.Start(Request(u"www.vexor.test", {kA}, {ServerAt(silent.Address()), FixtureServer()})),
              QueryStartResult::Started);
    ASSERT_TRUE(silent.WaitForQueries(1));
    command.Abort();
    command.Wait();
    const QueryOutcome o = hooks.Outcome();
    EXPECT_TRUE(o.aborted);
    EXPECT_FALSE(o.answered);
    const auto rows = Texts(log);
    EXPECT_EQ(rows.back(), "Operation aborted");
    EXPECT_EQ(Count(rows, "Sending query to 127.0.0.77"), 0);
    EXPECT_EQ(hooks.Finished(), 1);
}

// A time-out of 0 ends each wait at once: every server asked gets its row unless its reply was
// already reported.
TEST(QueryE2E, TimeoutZero) {
    OutputLog log;
    const QueryOutcome o = RunToEnd(log, Request(u"www.vexor.test", {kA}, {FixtureServer(), FixtureServer()}), 0);
    const auto rows = Texts(log);
    const int sent = Count(rows, "Sending query to ");
    EXPECT_GE(sent, 1);
    EXPECT_GE(Count(rows, "DNS request timed-out"), 1);
    // A reply ends the query, so the second server is asked only after a time-out without one.
    if (sent == 2) {
        EXPECT_EQ(Count(rows, "Response Code"), o.answered ? 1 : 0);
    }
}

}  // namespace
}  // namespace vexor::e2e
