// An exchange runs on the query's own thread: its deadline and an abort must end every wait of
// every transport from inside, with no second thread to watch them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/stop_signal.h"
#include "net/tls_trust.h"
#include "query/https_transport.h"
#include "query/query_command.h"
#include "query/tcp_transport.h"
#include "query/tls_transport.h"
#include "query/transfer_transport.h"
#include "query/udp_transport.h"
#include "query_scripted_server.h"
#include "query_tcp_scripted_server.h"
#include "query_transport_support.h"
#include "tls_test_server.h"

namespace vexor {
namespace {

using testing::ScriptedServer;
using testing::TcpBehaviour;
using testing::TcpScriptedServer;
using testing::TestAuthorities;
using testing::TlsBehaviour;
using testing::TlsTestServer;

// Silent servers of every kind, on 127.0.0.1.
class SilentServers : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps gtest from running the test body, so the tests can use the
    // ports, addresses and CA file without checking the servers again.
    void SetUp() override {
        ASSERT_TRUE(authorities_.Ok());
        ASSERT_TRUE(udp_.Ok());
        ASSERT_TRUE(neverAccepts_.Ok());
        ASSERT_TRUE(stallsMidReply_.Ok());
        ASSERT_TRUE(tls_.Ok());
    }

    // Each call loads the test authorities' CA file into a new TlsTrust, so the cases share no
    // trust object.
    TlsPeer Peer() { return TlsPeer{"127.0.0.1", std::make_shared<TlsTrust>(authorities_.CaFile())}; }
    std::string TlsUrl() const { return "tls://127.0.0.1:" + std::to_string(tls_.Port()); }

    // The declaration order matters: tls_ is built from authorities_, so authorities_ must come
    // first, and it is then also destroyed after tls_.
    TestAuthorities authorities_;
    ScriptedServer udp_{{.reply = false}};
    TcpScriptedServer neverAccepts_{{TcpBehaviour::NeverAccept, 0}};
    TcpScriptedServer stallsMidReply_{{TcpBehaviour::ShortThenSilent, 1000}};
    TlsTestServer tls_{authorities_, TlsBehaviour::SilentAtHandshake};
};

// A stop signal whose descriptor is never given ends each transport's exchange at its deadline,
// wherever it waits: for a datagram, a connection, a handshake, the rest of a reply.
TEST_F(SilentServers, DeadlineEndsEveryTransportsWait) {
    struct Case {
        const char* name;
        // A factory rather than a finished transport: each one is made when its case runs and is
        // gone before the next case starts.
        std::function<std::unique_ptr<Transport>()> make;
    };
    const Case cases[] = {
        {"udp", [&] { return std::make_unique<UdpTransport>(udp_.Address()); }},
        {"tcp, never accepted", [&] { return std::make_unique<TcpTransport>(neverAccepts_.Address()); }},
        {"tcp, half a reply", [&] { return std::make_unique<TcpTransport>(stallsMidReply_.Address()); }},
        {"tcp transfer", [&] { return std::make_unique<TcpTransferTransport>(stallsMidReply_.Address()); }},
        {"tls", [&] { return std::make_unique<TlsTransport>(std::vector<SocketAddress>{tls_.Address()}, Peer()); }},
        {"tls transfer",
         [&] { return std::make_unique<TlsTransferTransport>(std::vector<SocketAddress>{tls_.Address()}, Peer()); }},
        {"https",
         [&] {
             return std::make_unique<HttpsTransport>(std::vector<SocketAddress>{tls_.Address()}, Peer(),
                                                     "127.0.0.1:" + std::to_string(tls_.Port()), "/dns-query");
         }},
    };
    // Declared outside the loop because each case's stop signal is built from it. Nothing gives
    // it, so the deadline is what is left to end the wait.
    const StopSignal neverGiven;
    ASSERT_TRUE(neverGiven.Valid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Transport> transport = c.make();
        // The deadline is a point in time, not a length, so it is set afresh after the transport
        // is made. Seven cases of 50 ms make the test wait about 350 ms in all.
        const StopSignal stop(neverGiven, StopSignal::Clock::now() + std::chrono::milliseconds(50));
        const ExchangeResult r = testing::ExchangeOnce(*transport, stop);
        // At this level a passed deadline is reported just as Stopped. Telling an abort from a
        // time-out happens in the command, where the next test expects Aborted and TimedOut.
        EXPECT_EQ(r.failure, ExchangeFailure::Stopped) << r.errorText;
        // Matters most for the half reply: bytes that did arrive before the deadline must not be
        // passed on as an answer.
        EXPECT_TRUE(r.reply.empty());
    }
}

// Through the command, for each transport: an abort once the message is on its way ends the
// exchange with "Operation aborted", and a time-out of 0 with "DNS request timed-out".
TEST_F(SilentServers, AbortAndTimeOutEndEveryTransportsExchange) {
    // Starts from a request without addresses and adds one ticked row for the URL. A URL that does
    // not parse leaves a default ServerForm here instead of failing at once.
    auto encrypted = [](const std::string& url) {
        QueryRequest r = testing::RequestTo({});
        QueryServerRow row;
        row.ticked = true;
        row.form = ParseServerForm(url).form.value_or(ServerForm{});
        r.servers.push_back(row);
        return r;
    };
    // Same server and same flag as the plain "tcp" case below; the ticked type 252 is what turns
    // the request into a transfer.
    QueryRequest tcpTransfer = testing::RequestTo({stallsMidReply_.Address()}, true);
    tcpTransfer.tickedTypes = {252};
    QueryRequest tlsTransfer = encrypted(TlsUrl());
    tlsTransfer.tickedTypes = {252};
    struct Case {
        const char* name;
        QueryRequest request;
    };
    const Case cases[] = {
        {"udp", testing::RequestTo({udp_.Address()})},
        {"tcp", testing::RequestTo({stallsMidReply_.Address()}, true)},
        {"tcp transfer", tcpTransfer},
        {"tls", encrypted(TlsUrl())},
        {"tls transfer", tlsTransfer},
        {"https", encrypted("https://127.0.0.1:" + std::to_string(tls_.Port()) + "/dns-query")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so the CA file goes into a copy. Both blocks below run this same
        // request, first aborted, then timed out.
        QueryRequest request = c.request;
        request.caFile = authorities_.CaFile();
        {
            // The log, hooks and listener are declared before the command, so they are still alive
            // when it is destroyed.
            OutputLog log;
            testing::FixedTimeoutHooks hooks(30);
            // The query's message is about to go out.
            testing::RowSeen sending(u"Sending query to ", testing::RowSeen::Match::Prefix);
            // Added before Start, since the query runs on another thread and could write the row
            // before a later listener was in place.
            log.AddListener(&sending);
            QueryCommand command(log, hooks);
            ASSERT_EQ(command.Start(request), QueryStartResult::Started);
            // EXPECT, not ASSERT: if the row never comes, the abort, the wait and the removal of
            // the listener below must still run.
            EXPECT_TRUE(sending.Wait());
            command.Abort();
            // The outcome and the rows are read after this, once the query has ended. The listener
            // is removed later still, but before it goes out of scope ahead of the log.
            command.Wait();
            log.RemoveListener(&sending);
            const QueryOutcome o = hooks.Outcome();
            EXPECT_TRUE(o.aborted);
            ASSERT_FALSE(o.exchanges.empty());
            EXPECT_EQ(o.exchanges.back().failure, ExchangeFailure::Aborted);
            EXPECT_EQ(testing::RowTexts(log).back(), "Operation aborted");
        }
        {
            // A new log, so that the last row checked below comes from this run and not from the
            // aborted one.
            OutputLog log;
            const QueryOutcome o = testing::RunWholeQuery(log, request, 0);
            EXPECT_FALSE(o.aborted);
            ASSERT_FALSE(o.exchanges.empty());
            EXPECT_EQ(o.exchanges.back().failure, ExchangeFailure::TimedOut);
            EXPECT_EQ(testing::RowTexts(log).back(), "DNS request timed-out");
        }
    }
}

}  // namespace
}  // namespace vexor
