/*
 * Runs a query worker against a scripted server on the loopback address and judges it by the rows
 * it leaves in an output log. A test sets up a script, starts a server from it and hands the
 * server's address to the worker, which sends the fixed 32-byte query and waits for a reply. Most
 * tests go through one helper that runs the worker on its own thread and joins it before results
 * are read; the stop tests drive the worker themselves, because the moment of the stop matters.
 * The scripts vary the reply's size, its sender, its contents, or whether one comes at all.
 */
#include <gtest/gtest.h>

#include <thread>

#include "text/text_encoding.h"
#include "query/query_thread.h"
#include "query_scripted_server.h"

namespace vexor {
namespace {

using testing::ScriptedServer;
using testing::ServerScript;

// A 32-byte query for www.vexor.test A, ID 0x1234, recursion desired.
const std::vector<uint8_t> kQuery = {0x12, 0x34, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 3,    'w',  'w',  'w',  5,    'v',  'e',  'x',  'o',  'r',
                                     4,    't',  'e',  's',  't',  0,    0x00, 0x01, 0x00, 0x01};

std::vector<std::u16string> Texts(const OutputLog& log) {
    std::vector<std::u16string> out;
    for (const OutputRow& r : log.Rows()) out.push_back(r.text);
    return out;
}

// With a start position of 0, rfind can match only at index 0, so this is a prefix test that never
// scans the rest of the text.
bool StartsWith(const std::u16string& s, std::u16string_view prefix) { return s.rfind(prefix, 0) == 0; }

// Prefixes are compared because the "received in" rows end with an elapsed time that differs from
// run to run.
int CountStartingWith(const OutputLog& log, std::u16string_view prefix) {
    int n = 0;
    for (const auto& t : Texts(log)) n += StartsWith(t, prefix) ? 1 : 0;
    return n;
}

// Copies of the outcome, since the worker is local to RunWorker and gone when the caller looks.
struct RunResult {
    bool succeeded;
    bool doneCalled;
};

// The log and the server must outlive the call; the worker does not. The join comes before the
// flags are read, so what the run wrote is visible here and a plain bool is enough for the
// callback.
RunResult RunWorker(OutputLog& log, const sockaddr_in& server) {
    bool doneCalled = false;
    CQueryThread worker(log, kQuery, server, [&] { doneCalled = true; });
    EXPECT_TRUE(worker.Valid());
    std::thread t([&] { worker.Run(); });
    t.join();
    EXPECT_TRUE(worker.Done());
    return {worker.Succeeded(), doneCalled};
}

TEST(FormatElapsed, SecondsAndMilliseconds) {
    // Milliseconds are padded to three digits, so 5 gives .005 and not .5. The last case is the
    // largest uint32_t: 4294967295 ms is 4294967 whole seconds and 295 ms.
    const std::pair<uint32_t, std::u16string_view> cases[] = {
        {0, u"0.000 sec"}, {5, u"0.005 sec"}, {45, u"0.045 sec"}, {1000, u"1.000 sec"},
        {1234, u"1.234 sec"}, {4294967295u, u"4294967.295 sec"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(FormatElapsed(ms), text) << ms;
}

// Reply sizes around the 1024-byte buffer: exactly 1024 is reported, one byte more is a failure.
TEST(QueryThread, ReplySizeLimit) {
    struct Case { size_t size; bool ok; const char16_t* row; };
    const Case cases[] = {
        {200, true, u"200 bytes received in "},
        {1024, true, u"1024 bytes received in "},
        {1025, false, u"Failed to receive the answer"},
        {4000, false, u"Failed to receive the answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ServerScript script;
        script.size = c.size;
        ScriptedServer server(script);
        ASSERT_TRUE(server.Ok());
        OutputLog log;
        const RunResult r = RunWorker(log, server.Address());
        EXPECT_EQ(r.succeeded, c.ok);
        EXPECT_TRUE(r.doneCalled);
        const auto rows = log.Rows();
        // Stops the test here if rows are missing, as rows[0] and rows[1] are indexed below.
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[0].text, u"Sending query to 127.0.0.1 (32 bytes)...");
        EXPECT_EQ(rows[0].kind, LogProgress);
        EXPECT_TRUE(StartsWith(rows[1].text, c.row)) << Utf16ToUtf8(rows[1].text);
        EXPECT_EQ(rows[1].kind, c.ok ? LogProgress : LogError);
        // A failure writes nothing more; a reply is followed by its report.
        if (c.ok) {
            // Beyond the sending and received rows, the report has to add at least four more.
            EXPECT_GT(rows.size(), 5u);
        } else {
            EXPECT_EQ(rows.size(), 2u);
        }
    }
}

// Datagrams from another port or address are dropped; the server's own reply is taken.
TEST(QueryThread, ForeignSendersAreDropped) {
    ServerScript fromPort;
    fromPort.size = 300;
    fromPort.foreignPortFirst = true;
    ServerScript fromAddress;
    fromAddress.size = 300;
    fromAddress.foreignAddressFirst = "127.0.0.2";
    // A copy of fromPort, so it keeps the size of 300 and the foreign port and gains the foreign
    // address.
    ServerScript both = fromPort;
    both.foreignAddressFirst = "127.0.0.2";
    for (const ServerScript& script : {fromPort, fromAddress, both}) {
        ScriptedServer server(script);
        ASSERT_TRUE(server.Ok());
        OutputLog log;
        EXPECT_TRUE(RunWorker(log, server.Address()).succeeded);
        EXPECT_EQ(CountStartingWith(log, u"300 bytes received in "), 1);
        // A row for 100 bytes would mean that a datagram other than the server's 300-byte reply
        // was reported.
        EXPECT_EQ(CountStartingWith(log, u"100 bytes received in "), 0);
    }
}

// A foreign datagram longer than the buffer is dropped like any other: a stranger cannot make
// the exchange fail.
TEST(QueryThread, OversizedForeignDatagramIsDropped) {
    ServerScript script;
    script.size = 300;
    script.foreignPortFirst = true;
    // Well over the 1024-byte buffer, so a worker that judged length before sender would end with
    // the receive error.
    script.foreignSize = 2000;
    ScriptedServer server(script);
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    EXPECT_TRUE(RunWorker(log, server.Address()).succeeded);
    EXPECT_EQ(CountStartingWith(log, u"300 bytes received in "), 1);
    EXPECT_EQ(CountStartingWith(log, u"Failed to receive the answer"), 0);
}

// Datagrams from the server's own address and port that do not answer our query are dropped
// and the wait goes on; the real reply (300 bytes) is the one reported.
using Datagrams = std::vector<std::vector<uint8_t>>;

struct ForgedCase {
    const char* what;
    // A plain function pointer: the lambdas in the tables convert to it only while they capture
    // nothing, which is why the query comes in as a parameter.
    Datagrams (*first)(const std::vector<uint8_t>& query);
};

// A 100-byte reply that the cases then alter. Its size differs from the script's 300, so the log
// shows which of the two was taken.
std::vector<uint8_t> Answer(const std::vector<uint8_t>& query) { return testing::MakeReply(query, 100, 5); }

TEST(QueryThread, RepliesThatDoNotAnswerOurQueryAreDropped) {
    // The one-line cases change single bytes at offsets fixed by kQuery: 1 is the low byte of the
    // ID (0x1234 becomes 0x1235), 13 the first letter of www, 29 the low byte of the type (28 is
    // AAAA) and 31 the low byte of the class. A change to kQuery's name moves the last three.
    const ForgedCase cases[] = {
        {"another ID", [](const std::vector<uint8_t>& q) { auto r = Answer(q); r[1] ^= 1; return Datagrams{r}; }},
        {"the query echoed (QR clear)", [](const std::vector<uint8_t>& q) { return Datagrams{q}; }},
        {"another name", [](const std::vector<uint8_t>& q) { auto r = Answer(q); r[13] = 'x'; return Datagrams{r}; }},
        {"another type", [](const std::vector<uint8_t>& q) { auto r = Answer(q); r[29] = 28; return Datagrams{r}; }},
        {"another class", [](const std::vector<uint8_t>& q) { auto r = Answer(q); r[31] = 3; return Datagrams{r}; }},
        {"more questions than asked",
         [](const std::vector<uint8_t>& q) {
             auto r = Answer(q);
             // Low byte of the question count: 2, where the query has 1.
             r[5] = 2;
             return Datagrams{r};
         }},
        {"random bytes", [](const std::vector<uint8_t>&) { return Datagrams{{0x5A, 0x17, 0x80}}; }},
        {"a datagram too long for the buffer, another ID",
         [](const std::vector<uint8_t>& q) {
             auto r = testing::MakeReply(q, 3000, 0);
             // Turns ID 0x1234 into 0x9234. The ID is in the first two bytes, so the part that
             // fits the buffer is enough to show the mismatch.
             r[0] ^= 0x80;
             return Datagrams{r};
         }},
    };
    for (const ForgedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ServerScript script;
        script.size = 300;
        script.sameSourceFirst = c.first;
        ScriptedServer server(script);
        ASSERT_TRUE(server.Ok());
        OutputLog log;
        EXPECT_TRUE(RunWorker(log, server.Address()).succeeded);
        EXPECT_EQ(CountStartingWith(log, u"300 bytes received in "), 1);
        EXPECT_EQ(CountStartingWith(log, u"Failed to receive the answer"), 0);
        EXPECT_EQ(CountStartingWith(log, u"The rest of the reply"), 0);
    }
}

// Replies that do answer our query are taken as they come.
TEST(QueryThread, RepliesThatAnswerOurQueryAreTaken) {
    const ForgedCase cases[] = {
        {"an empty question section (Format Error)",
         [](const std::vector<uint8_t>& q) {
             // Only the 12-byte header is kept, with the query's ID.
             std::vector<uint8_t> r(q.begin(), q.begin() + 12);
             // Sets QR, the reply bit, and leaves recursion desired as it was: 0x01 becomes 0x81.
             r[2] |= 0x80;
             // The low four bits are the response code; 1 is Format Error.
             r[3] = 0x01;
             // The question count must agree with the question section cut off above.
             r[5] = 0;
             return Datagrams{r};
         }},
        {"the name in another case",
         [](const std::vector<uint8_t>& q) {
             auto r = Answer(q);
             r[13] = 'W';
             r[18] = 'E';
             return Datagrams{r};
         }},
    };
    for (const ForgedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ServerScript script;
        script.size = 300;
        script.sameSourceFirst = c.first;
        ScriptedServer server(script);
        ASSERT_TRUE(server.Ok());
        OutputLog log;
        EXPECT_TRUE(RunWorker(log, server.Address()).succeeded);
        // Taking the first datagram ends the wait, so the 300-byte reply behind it must leave no
        // row.
        EXPECT_EQ(CountStartingWith(log, u"300 bytes received in "), 0);
        EXPECT_EQ(CountStartingWith(log, u"Failed to receive the answer"), 0);
    }
}

// A port where nothing listens: the ICMP refusal ends the wait at once with the receive error.
TEST(QueryThread, RefusedPortEndsTheWait) {
    // Declared outside the block so that the number outlives the server: it is gone at the closing
    // brace, before the worker sends.
    int closedPort = 0;
    {
        ScriptedServer gone({.reply = false});
        closedPort = ntohs(gone.Address().sin_port);
    }
    OutputLog log;
    const RunResult r = RunWorker(log, testing::LoopbackAddress("127.0.0.1", static_cast<uint16_t>(closedPort)));
    EXPECT_FALSE(r.succeeded);
    // Compares the whole log, so an extra row or another order fails as well.
    EXPECT_EQ(Texts(log), (std::vector<std::u16string>{u"Sending query to 127.0.0.1 (32 bytes)...",
                                                       u"Failed to receive the answer"}));
}

// A silent server: only the progress row, then the stop signal ends the worker without a row.
TEST(QueryThread, StopEndsTheWaitSilently) {
    ScriptedServer server({.reply = false});
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    CQueryThread worker(log, kQuery, server.Address());
    std::thread t([&] { worker.Run(); });
    // Waits until the query has reached the server, so the stop meets a worker that has already
    // sent; the other order is tested in StopBeforeRun.
    ASSERT_TRUE(server.WaitForQueries(1));
    EXPECT_FALSE(worker.Done());
    worker.Stop();
    t.join();
    EXPECT_FALSE(worker.Succeeded());
    // A stop is not reported as a receive error: the sending row stays the only one.
    EXPECT_EQ(Texts(log), std::vector<std::u16string>{u"Sending query to 127.0.0.1 (32 bytes)..."});
}

// Stop given before the run: the query is still sent once, then the worker gives up.
TEST(QueryThread, StopBeforeRun) {
    ScriptedServer server({.reply = false});
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    CQueryThread worker(log, kQuery, server.Address());
    worker.Stop();
    // Runs on the test's own thread. With a server that never replies, a stop forgotten at the
    // start of the run would leave this call waiting.
    worker.Run();
    EXPECT_FALSE(worker.Succeeded());
    EXPECT_TRUE(worker.Done());
    EXPECT_EQ(log.Size(), 1u);
}

}  // namespace
}  // namespace vexor
