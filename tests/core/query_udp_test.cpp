#include <gtest/gtest.h>

#include <thread>

#include "query/exchange_rows.h"
#include "query/udp_transport.h"
#include "query_scripted_server.h"
#include "query_transport_support.h"

namespace vexor {
namespace {

using testing::ExchangeOnce;
using testing::kQuery;
using testing::RequestTo;
using testing::RowSeen;
using testing::RowTexts;
using testing::RunWholeQuery;
using testing::ScriptedServer;
using testing::ServerScript;
using testing::StartsWith;

// A loopback port where nothing listens, so datagrams sent there are refused (ICMP).
SocketAddress ClosedUdpPort() {
    ScriptedServer gone({.reply = false});
    return gone.Address();
}

TEST(FormatElapsed, SecondsAndMilliseconds) {
    const std::pair<uint32_t, std::u16string_view> cases[] = {
        {0, u"0.000 sec"}, {5, u"0.005 sec"}, {45, u"0.045 sec"}, {1000, u"1.000 sec"},
        {1234, u"1.234 sec"}, {4294967295u, u"4294967.295 sec"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(FormatElapsed(ms), text) << ms;
}

// A reply is read whole whatever payload the query offered (none, or 1232 with an OPT record),
// up to the largest datagram; the query command writes the received row and the report.
TEST(UdpTransport, ReplySizeLimit) {
    struct Case { size_t buffer; size_t size; bool ok; const char* row; };
    const Case cases[] = {
        {0, 200, true, "200 bytes received in "},
        {0, 1024, true, "1024 bytes received in "},
        {0, 1025, true, "1025 bytes received in "},
        {0, 4000, true, "4000 bytes received in "},
        {1232, 1233, true, "1233 bytes received in "},
        {0, 65507, true, "65507 bytes received in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.buffer << " " << c.size);
        ServerScript script;
        script.size = c.size;
        ScriptedServer server(script);
        ASSERT_TRUE(server.Ok());

        UdpTransport udp(server.Address(), c.buffer);
        const ExchangeResult r = ExchangeOnce(udp);
        EXPECT_EQ(r.transport, TransportKind::Udp);
        EXPECT_TRUE(SameSocketAddress(r.server, server.Address()));
        EXPECT_EQ(r.failure, c.ok ? ExchangeFailure::None : ExchangeFailure::ReplyTooLong);
        EXPECT_EQ(r.bytesSent, kQuery.size());
        EXPECT_EQ(r.bytesReceived, c.size);  // a datagram too long still says how long it was
        EXPECT_EQ(r.reply.size(), c.ok ? c.size : 0u);

        if (c.buffer != 0) continue;  // the command's message with an OPT record is longer
        OutputLog log;
        EXPECT_EQ(RunWholeQuery(log, RequestTo({server.Address()})).answered, c.ok);
        const auto rows = log.Rows();
        ASSERT_GE(rows.size(), 4u);
        EXPECT_EQ(Utf16ToUtf8(rows[1].text), "Question: www.vexor.test. IN A");
        EXPECT_EQ(Utf16ToUtf8(rows[2].text), "Sending query to 127.0.0.1 (32 bytes)...");
        EXPECT_EQ(rows[2].kind, LogProgress);
        EXPECT_TRUE(StartsWith(Utf16ToUtf8(rows[3].text), c.row)) << Utf16ToUtf8(rows[3].text);
        EXPECT_EQ(rows[3].kind, c.ok ? LogProgress : LogError);
        // A failure writes nothing more; a reply is followed by its report.
        if (c.ok) {
            EXPECT_GT(rows.size(), 7u);
        } else {
            EXPECT_EQ(rows.size(), 4u);
        }
    }
}

// Datagrams from another port or address are dropped, whatever their size; the server's own
// reply (300 bytes, not the 100 or 2000 of the others) is taken.
TEST(UdpTransport, ForeignSendersAreDropped) {
    ServerScript fromPort;
    fromPort.size = 300;
    fromPort.foreignPortFirst = true;
    ServerScript fromAddress;
    fromAddress.size = 300;
    fromAddress.foreignAddressFirst = "127.0.0.2";
    ServerScript both = fromPort;
    both.foreignAddressFirst = "127.0.0.2";
    // A stranger's datagram longer than the buffer cannot make the exchange fail.
    ServerScript oversized = fromPort;
    oversized.foreignSize = 2000;
    for (const ServerScript& script : {fromPort, fromAddress, both, oversized}) {
        ScriptedServer server(script);
        ASSERT_TRUE(server.Ok());
        UdpTransport udp(server.Address());
        const ExchangeResult r = ExchangeOnce(udp);
        EXPECT_TRUE(r.Answered());
        EXPECT_EQ(r.bytesReceived, 300u);
        EXPECT_EQ(r.reply.size(), 300u);
    }
}

// Datagrams from the server's own address and port that do not answer our query are dropped
// and the wait goes on; the real reply (300 bytes) is the one taken.
using Datagrams = std::vector<std::vector<uint8_t>>;

struct ForgedCase {
    const char* what;
    Datagrams (*first)(const std::vector<uint8_t>& query);
    size_t taken;  // the size of the datagram taken
};

std::vector<uint8_t> Answer(const std::vector<uint8_t>& query) { return testing::MakeReply(query, 100, 5); }

TEST(UdpTransport, OnlyRepliesThatAnswerOurQueryAreTaken) {
    const ForgedCase cases[] = {
        // dropped
        {"another ID", [](const std::vector<uint8_t>& q) { auto r = Answer(q); r[1] ^= 1; return Datagrams{r}; }, 300},
        {"the query echoed (QR clear)", [](const std::vector<uint8_t>& q) { return Datagrams{q}; }, 300},
        {"another name", [](const std::vector<uint8_t>& q) { auto r = Answer(q); r[13] = 'x'; return Datagrams{r}; }, 300},
        {"another type", [](const std::vector<uint8_t>& q) { auto r = Answer(q); r[29] = 28; return Datagrams{r}; }, 300},
        {"another class", [](const std::vector<uint8_t>& q) { auto r = Answer(q); r[31] = 3; return Datagrams{r}; }, 300},
        {"more questions than asked",
         [](const std::vector<uint8_t>& q) {
             auto r = Answer(q);
             r[5] = 2;
             return Datagrams{r};
         },
         300},
        {"random bytes", [](const std::vector<uint8_t>&) { return Datagrams{{0x5A, 0x17, 0x80}}; }, 300},
        {"a datagram too long for the buffer, another ID",
         [](const std::vector<uint8_t>& q) {
             auto r = testing::MakeReply(q, 3000, 0);
             r[0] ^= 0x80;
             return Datagrams{r};
         },
         300},
        // taken as they come
        {"an empty question section (Format Error)",
         [](const std::vector<uint8_t>& q) {
             std::vector<uint8_t> r(q.begin(), q.begin() + 12);
             r[2] |= 0x80;
             r[3] = 0x01;
             r[5] = 0;
             return Datagrams{r};
         },
         12},
        {"the name in another case",
         [](const std::vector<uint8_t>& q) {
             auto r = Answer(q);
             r[13] = 'W';
             r[18] = 'E';
             return Datagrams{r};
         },
         100},
    };
    for (const ForgedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ServerScript script;
        script.size = 300;
        script.sameSourceFirst = c.first;
        ScriptedServer server(script);
        ASSERT_TRUE(server.Ok());
        UdpTransport udp(server.Address());
        const ExchangeResult r = ExchangeOnce(udp);
        EXPECT_TRUE(r.Answered());
        EXPECT_EQ(r.bytesReceived, c.taken);
        EXPECT_EQ(r.reply.size(), c.taken);
    }
}

// A port where nothing listens: the ICMP refusal ends the wait at once with the receive error,
// which the command shows as its one error row.
TEST(UdpTransport, RefusedPortEndsTheWait) {
    const SocketAddress closed = ClosedUdpPort();
    UdpTransport udp(closed);
    const ExchangeResult r = ExchangeOnce(udp);
    EXPECT_EQ(r.failure, ExchangeFailure::ReceiveFailed);
    EXPECT_EQ(r.errorText, "Connection refused");
    EXPECT_EQ(r.bytesSent, kQuery.size());

    OutputLog log;
    EXPECT_FALSE(RunWholeQuery(log, RequestTo({closed}), 60).answered);
    EXPECT_EQ(RowTexts(log), (std::vector<std::string>{"Resolving www.vexor.test...",
                                                       "Question: www.vexor.test. IN A",
                                                       "Sending query to 127.0.0.1 (32 bytes)...",
                                                       "Failed to receive the answer: Connection refused"}));
}

// No socket for the server's family: "Failed to create the socket!" and why instead of the sending row,
// and the next server is asked.
TEST(UdpTransport, NoSocketIsOneRowBeforeAnything) {
    SocketAddress nowhere;  // no family the system knows
    UdpTransport udp(nowhere);
    EXPECT_EQ(udp.Open().failure, ExchangeFailure::SocketFailed);

    ScriptedServer server({});
    OutputLog log;
    const QueryOutcome o = RunWholeQuery(log, RequestTo({nowhere, server.Address()}));
    EXPECT_TRUE(o.answered);
    const auto rows = RowTexts(log);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4),
              (std::vector<std::string>{"Resolving www.vexor.test...", "Question: www.vexor.test. IN A",
                                        "Failed to create the socket!: Address family not supported by protocol",
                                        "Sending query to 127.0.0.1 (32 bytes)..."}));
    ASSERT_EQ(o.exchanges.size(), 2u);
    EXPECT_EQ(o.exchanges[0].failure, ExchangeFailure::SocketFailed);
}

// A silent server: the stop ends the wait at once, after the message went out. Through the
// command an abort gives the sending row and "Operation aborted", and no row of the transport.
TEST(UdpTransport, StopEndsTheWaitSilently) {
    ScriptedServer server({.reply = false});
    ASSERT_TRUE(server.Ok());
    UdpTransport udp(server.Address());
    const ExchangeResult r = testing::StoppedExchange(udp, [&] { ASSERT_TRUE(server.WaitForQueries(1)); });
    EXPECT_EQ(r.failure, ExchangeFailure::Stopped);
    EXPECT_EQ(r.bytesSent, kQuery.size());

    // The sending row is there while the exchange waits: the abort waits for it.
    OutputLog log;
    RowSeen sending(u"Sending query to 127.0.0.1 (32 bytes)...");
    log.AddListener(&sending);
    QueryControl control;
    std::thread aborter([&] {
        EXPECT_TRUE(sending.Wait());
        control.RequestAbort();
    });
    const QueryOutcome o = RunWholeQuery(log, RequestTo({server.Address()}), control, 60);
    aborter.join();
    log.RemoveListener(&sending);
    EXPECT_TRUE(o.aborted);
    EXPECT_EQ(RowTexts(log), (std::vector<std::string>{"Resolving www.vexor.test...",
                                                       "Question: www.vexor.test. IN A",
                                                       "Sending query to 127.0.0.1 (32 bytes)...",
                                                       "Operation aborted"}));
    ASSERT_EQ(o.exchanges.size(), 1u);
    EXPECT_EQ(o.exchanges[0].failure, ExchangeFailure::Aborted);
}

// Stop given before the exchange: the query is still sent once, then the transport gives up.
TEST(UdpTransport, StopBeforeTheExchange) {
    ScriptedServer server({.reply = false});
    ASSERT_TRUE(server.Ok());
    UdpTransport udp(server.Address());
    StopSignal stop;
    stop.Stop();
    EXPECT_EQ(ExchangeOnce(udp, stop).failure, ExchangeFailure::Stopped);
    EXPECT_TRUE(server.WaitForQueries(1));
    EXPECT_EQ(server.Queries(), 1);
}

}  // namespace
}  // namespace vexor
