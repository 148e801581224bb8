// DNS over TLS through the query command, against a server the test runs: the certificate is
// checked before any query goes, a query's messages share one connection, and every failure is
// one row.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "query/query_command.h"
#include "query/query_runner.h"
#include "query_transport_support.h"
#include "tls_test_server.h"

namespace vexor {
namespace {

using testing::RowTexts;
using testing::RunWholeQuery;
using testing::TestAuthorities;
using testing::TlsBehaviour;
using testing::TlsTestServer;

ServerForm TlsServer(const std::string& text) {
    ServerFormParse p = ParseServerForm(text);
    EXPECT_TRUE(p.form.has_value()) << text << ": " << p.error;
    return p.form.value_or(ServerForm{});
}

QueryRequest TlsRequest(const ServerForm& form, std::string caFile, std::vector<uint16_t> types = {1}) {
    QueryRequest r;
    r.name = u"www.vexor.test";
    r.typeRowCount = 40;
    r.tickedTypes = std::move(types);
    r.onePerType = true;
    r.caFile = std::move(caFile);
    QueryServerRow row;
    row.ticked = true;
    row.form = form;
    r.servers.push_back(row);
    return r;
}

std::string Url(const TlsTestServer& server) { return "tls://127.0.0.1:" + std::to_string(server.Port()); }

class QueryTls : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(authorities_.Ok()); }
    TestAuthorities authorities_;
};

// Whom the certificate must name and whom it must chain to: a check that passes lets the query
// go and the reply come; one that fails is one row saying why, and the server saw no query.
TEST_F(QueryTls, CertificateCheckedBeforeTheQuery) {
    struct Case {
        const char* what;
        const char* tlsName;
        bool otherAuthority;
        long validFor;  // of the server's certificate, in seconds from now
        const char* row;  // nullptr: answered
    };
    const Case cases[] = {
        {"its address, among the certificate's IP addresses", "", false, 86400, nullptr},
        {"a name the certificate carries", "dns.vexor.test", false, 86400, nullptr},
        {"another name", "other.vexor.test", false, 86400,
         "The server's certificate does not match the name other.vexor.test"},
        {"another address", "127.0.0.2", false, 86400, "The server's certificate does not match the name 127.0.0.2"},
        {"an unrelated authority", "", true, 86400, "The server's certificate is not trusted"},
        {"an expired certificate", "", false, -3600, "The server's certificate has expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlsTestServer server(authorities_, TlsBehaviour::Answer, c.validFor);
        ASSERT_TRUE(server.Ok());
        QueryRequest request = TlsRequest(TlsServer(Url(server)), c.otherAuthority ? authorities_.OtherCaFile() : authorities_.CaFile());
        request.tlsName = c.tlsName;
        OutputLog log;
        const QueryOutcome o = RunWholeQuery(log, request);
        const std::vector<std::string> rows = RowTexts(log);
        ASSERT_GE(rows.size(), 4u);
        EXPECT_EQ(rows[0], "Resolving www.vexor.test...");
        EXPECT_EQ(rows[1], "Question: www.vexor.test. IN A");
        EXPECT_EQ(rows[2], "Sending query to " + Url(server) + " (128 bytes)...");
        ASSERT_EQ(o.exchanges.size(), 1u);
        EXPECT_EQ(o.exchanges[0].transport, TransportKind::Tls);
        if (c.row == nullptr) {
            EXPECT_TRUE(o.answered);
            EXPECT_EQ(rows[3].rfind("32 bytes received in ", 0), 0u) << rows[3];
            EXPECT_EQ(server.Queries(), std::vector<size_t>{128});
        } else {
            EXPECT_FALSE(o.answered);
            EXPECT_EQ(o.exchanges[0].failure, ExchangeFailure::CertificateRejected);
            EXPECT_EQ(rows.size(), 4u);
            EXPECT_EQ(rows[3], c.row);
            EXPECT_EQ(log.Rows()[3].kind, LogError);
            EXPECT_TRUE(server.Queries().empty());
        }
    }
}

// The messages of one query (one per type) go over one connection, each padded to 128 bytes.
TEST_F(QueryTls, OneConnectionForTheQuerysMessages) {
    TlsTestServer server(authorities_, TlsBehaviour::Answer);
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    const QueryOutcome o = RunWholeQuery(log, TlsRequest(TlsServer(Url(server)), authorities_.CaFile(), {1, 16, 15}));
    EXPECT_TRUE(o.answered);
    ASSERT_EQ(o.exchanges.size(), 3u);
    for (const ExchangeResult& r : o.exchanges) {
        EXPECT_TRUE(r.Answered());
        EXPECT_EQ(r.bytesSent, 128u);
    }
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(server.Queries(), (std::vector<size_t>{128, 128, 128}));
    int sending = 0;
    for (const std::string& row : RowTexts(log)) sending += row == "Sending query to " + Url(server) + " (128 bytes)..." ? 1 : 0;
    EXPECT_EQ(sending, 3);
}

// A server that ends the connection after an answer (as one does after an idle time): the next
// message connects anew without a row of its own.
TEST_F(QueryTls, ConnectionClosedBetweenMessagesIsMadeAgain) {
    TlsTestServer server(authorities_, TlsBehaviour::CloseAfterFirstAnswer);
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    const QueryOutcome o = RunWholeQuery(log, TlsRequest(TlsServer(Url(server)), authorities_.CaFile(), {1, 16}));
    ASSERT_EQ(o.exchanges.size(), 2u);
    EXPECT_TRUE(o.exchanges[0].Answered());
    EXPECT_TRUE(o.exchanges[1].Answered());
    EXPECT_EQ(server.Connections(), 2);
    for (const OutputRow& row : log.Rows()) EXPECT_NE(row.kind, LogError) << Utf16ToUtf8(row.text);
}

TEST_F(QueryTls, ServerThatClosesDuringTheHandshake) {
    TlsTestServer server(authorities_, TlsBehaviour::CloseAtHandshake);
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    const QueryOutcome o = RunWholeQuery(log, TlsRequest(TlsServer(Url(server)), authorities_.CaFile()));
    EXPECT_FALSE(o.answered);
    ASSERT_EQ(o.exchanges.size(), 1u);
    EXPECT_EQ(o.exchanges[0].failure, ExchangeFailure::HandshakeClosed);
    const std::vector<std::string> rows = RowTexts(log);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3], "The server closed the connection during the TLS handshake");
}

// A handshake that never ends is a wait like any other: the time-out and an abort end it.
TEST_F(QueryTls, SilentHandshakeEndsWithTheTimeOutOrAnAbort) {
    TlsTestServer server(authorities_, TlsBehaviour::SilentAtHandshake);
    ASSERT_TRUE(server.Ok());
    const QueryRequest request = TlsRequest(TlsServer(Url(server)), authorities_.CaFile());
    {
        OutputLog log;
        const auto start = std::chrono::steady_clock::now();
        const QueryOutcome o = RunWholeQuery(log, request, 1);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(900));
        ASSERT_EQ(o.exchanges.size(), 1u);
        EXPECT_EQ(o.exchanges[0].failure, ExchangeFailure::TimedOut);
        const std::vector<std::string> rows = RowTexts(log);
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[3], "DNS request timed-out");
    }
    {
        OutputLog log;
        const std::string sending = "Sending query to " + Url(server) + " (128 bytes)...";
        testing::RowSeen seen(Utf8ToUtf16(sending));
        log.AddListener(&seen);
        QueryControl control;
        std::thread aborter([&] {
            seen.Wait();
            control.RequestAbort();
        });
        const QueryOutcome o = RunWholeQuery(log, request, control, 30);
        aborter.join();
        log.RemoveListener(&seen);
        ASSERT_EQ(o.exchanges.size(), 1u);
        EXPECT_EQ(o.exchanges[0].failure, ExchangeFailure::Aborted);
        EXPECT_EQ(RowTexts(log).back(), "Operation aborted");
    }
}

// A host name is looked up by the system (here in /etc/hosts), its addresses tried in turn.
TEST_F(QueryTls, HostNameLookedUp) {
    std::ifstream hosts("/etc/hosts");
    std::string line;
    bool listed = false;
    while (std::getline(hosts, line)) listed = listed || (line.rfind("127.0.0.1", 0) == 0 && line.find("localhost") != std::string::npos);
    if (!listed) GTEST_SKIP() << "/etc/hosts names no localhost: the lookup would leave the machine";
    TlsTestServer server(authorities_, TlsBehaviour::Answer);
    ASSERT_TRUE(server.Ok());
    const std::string url = "tls://localhost:" + std::to_string(server.Port());
    OutputLog log;
    const QueryOutcome o = RunWholeQuery(log, TlsRequest(TlsServer(url), authorities_.CaFile()));
    EXPECT_TRUE(o.answered);
    const std::vector<std::string> rows = RowTexts(log);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[2], "Sending query to " + url + " (128 bytes)...");
    ASSERT_FALSE(o.exchanges.empty());
    EXPECT_EQ(ServerAddressText(o.exchanges.back().server), "127.0.0.1");
}

// Trust that cannot be read is one row too, and nothing is sent.
TEST_F(QueryTls, UnreadableTrustFile) {
    TlsTestServer server(authorities_, TlsBehaviour::Answer);
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    const QueryOutcome o = RunWholeQuery(log, TlsRequest(TlsServer(Url(server)), "/nonexistent/ca<1>.pem"));
    EXPECT_FALSE(o.answered);
    const std::vector<std::string> rows = RowTexts(log);
    ASSERT_EQ(rows.size(), 4u);
    // The file's name is data: its '<' cannot start a cell.
    EXPECT_EQ(rows[3], "Failed to read the trusted certificates of /nonexistent/ca\\<1>.pem: No such file or directory");
    EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
}  // namespace vexor

namespace vexor {
namespace {

// A zone transfer from a tls:// server goes over TLS as over TCP: every message read from the
// one connection until the closing SOA; a connection closed before it is one error row.
TEST_F(QueryTls, ZoneTransfer) {
    {
        TlsTestServer server(authorities_, TlsBehaviour::Transfer);
        ASSERT_TRUE(server.Ok());
        OutputLog log;
        const QueryOutcome o = RunWholeQuery(log, TlsRequest(TlsServer(Url(server)), authorities_.CaFile(), {252}));
        EXPECT_TRUE(o.answered);
        ASSERT_EQ(o.exchanges.size(), 2u);
        EXPECT_EQ(o.exchanges[1].transport, TransportKind::Tls);
        const std::vector<std::string> rows = RowTexts(log);
        EXPECT_EQ(rows[1], "Question: www.vexor.test. IN AXFR");
        EXPECT_EQ(rows[2], "Sending query to " + Url(server) + " (128 bytes)...");
        EXPECT_EQ(rows.back().rfind("Transfer of 3 records in 2 messages, ", 0), 0u) << rows.back();
        EXPECT_EQ(server.Connections(), 1);
        EXPECT_EQ(server.Queries().size(), 1u);
    }
    {
        TlsTestServer server(authorities_, TlsBehaviour::TransferCut);
        ASSERT_TRUE(server.Ok());
        OutputLog log;
        const QueryOutcome o = RunWholeQuery(log, TlsRequest(TlsServer(Url(server)), authorities_.CaFile(), {252}));
        EXPECT_FALSE(o.answered);
        const std::vector<std::string> rows = RowTexts(log);
        EXPECT_EQ(rows.back(), "The server closed the TLS connection before the end of the zone transfer");
        EXPECT_EQ(server.Connections(), 1);  // never made again once the request went
    }
    {
        // HTTPS carries no zone transfer.
        OutputLog log;
        const QueryOutcome o =
            RunWholeQuery(log, TlsRequest(TlsServer("https://127.0.0.1:9/dns-query"), authorities_.CaFile(), {252}));
        EXPECT_FALSE(o.answered);
        EXPECT_EQ(RowTexts(log).back(), "A zone transfer goes over TCP or TLS, not over HTTPS");
    }
}

}  // namespace
}  // namespace vexor
