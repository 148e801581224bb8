#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "query/exchange_rows.h"
#include "query/query_command.h"
#include "query/tcp_transport.h"
#include "query_tcp_scripted_server.h"
#include "query_transport_support.h"

namespace vexor {
namespace {

using testing::ExchangeOnce;
using testing::kQuery;
using testing::RequestTo;
using testing::RunWholeQuery;
using testing::ScriptedServer;
using testing::ServerScript;
using testing::StartsWith;
using testing::TcpBehaviour;
using testing::TcpScript;
using testing::TcpScriptedServer;

std::vector<std::string> Texts(const OutputLog& log) { return testing::RowTexts(log); }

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

struct PeerCase {
    const char* name;
    TcpBehaviour behaviour;
    size_t size;
    ExchangeFailure failure;
    const char* errorText;
    size_t received;  // bytes of the reply that came
    size_t expected;  // the length the server announced
    const char* row;  // the command's row after "Sending query to ..."
};

void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.name; }

class TcpPeer : public ::testing::TestWithParam<PeerCase> {};

// Every way a TCP peer can end the exchange is a result of its own; the command writes the
// received row and its report, or one error row that says what went wrong.
TEST_P(TcpPeer, OneResultAndOneRowPerOutcome) {
    const PeerCase& c = GetParam();
    TcpScriptedServer server({c.behaviour, c.size});
    ASSERT_TRUE(server.Ok());

    TcpTransport tcp(server.Address());
    const ExchangeResult r = ExchangeOnce(tcp);
    EXPECT_EQ(r.transport, TransportKind::Tcp);
    EXPECT_TRUE(SameSocketAddress(r.server, server.Address()));
    EXPECT_EQ(r.failure, c.failure);
    EXPECT_EQ(r.errorText, c.errorText);
    EXPECT_EQ(r.bytesSent, kQuery.size());
    EXPECT_EQ(r.bytesReceived, c.received);
    EXPECT_EQ(r.bytesExpected, c.expected);
    EXPECT_EQ(r.reply.size(), r.Answered() ? c.size : 0u);
    // The server saw the message itself, without its prefix.
    ASSERT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(server.Received()[0], kQuery);

    OutputLog log;
    EXPECT_EQ(RunWholeQuery(log, RequestTo({server.Address()}, true)).answered, r.Answered());
    const auto rows = log.Rows();
    ASSERT_GE(rows.size(), 4u);
        EXPECT_EQ(Utf16ToUtf8(rows[1].text), "Question: www.vexor.test. IN A");
    EXPECT_EQ(Utf16ToUtf8(rows[2].text), "Sending query to 127.0.0.1 (32 bytes)...");
    EXPECT_TRUE(StartsWith(Utf16ToUtf8(rows[3].text), c.row)) << Utf16ToUtf8(rows[3].text);
    EXPECT_EQ(rows[3].kind, r.Answered() ? LogProgress : LogError);
    if (r.Answered()) {
        EXPECT_GT(rows.size(), 7u);  // the report follows
    } else {
        EXPECT_EQ(rows.size(), 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, TcpPeer,
    ::testing::Values(
        PeerCase{"Reply", TcpBehaviour::Reply, 100, ExchangeFailure::None, "", 100, 100, "100 bytes received in "},
        PeerCase{"LargestReply", TcpBehaviour::Reply, 65535, ExchangeFailure::None, "", 65535, 65535,
                 "65535 bytes received in "},
        PeerCase{"Reset", TcpBehaviour::Reset, 100, ExchangeFailure::ReceiveFailed, "Connection reset by peer", 0, 0,
                 "Failed to receive the answer over TCP: Connection reset by peer"},
        PeerCase{"CloseBeforeLength", TcpBehaviour::CloseBeforeLength, 100, ExchangeFailure::ClosedBeforeLength, "",
                 0, 0, "The server closed the TCP connection before the answer's length arrived"},
        PeerCase{"CloseAfterLength", TcpBehaviour::CloseAfterLength, 100, ExchangeFailure::ClosedEarly, "", 0, 100,
                 "The server closed the TCP connection after 0 of the 100 bytes it announced"},
        PeerCase{"LengthPromisesMore", TcpBehaviour::ShortThenClose, 1000, ExchangeFailure::ClosedEarly, "", 1000,
                 65535, "The server closed the TCP connection after 1000 of the 65535 bytes it announced"},
        PeerCase{"ZeroLength", TcpBehaviour::ZeroLength, 100, ExchangeFailure::EmptyReply, "", 0, 0,
                 "The server announced an empty answer over TCP"},
        PeerCase{"AnotherId", TcpBehaviour::WrongId, 100, ExchangeFailure::NotAnAnswer, "", 100, 100,
                 "The server's answer over TCP does not answer the query"}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.name); });

// A length prefix that announces more than the DNS message uses: the reply is reported, with a
// row that says how many bytes were left over.
TEST(TcpPeerExtra, LeftOverBytesHaveTheirRow) {
    TcpScriptedServer server({TcpBehaviour::ExtraBytes, 100});
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    EXPECT_TRUE(RunWholeQuery(log, RequestTo({server.Address()}, true)).answered);
    const auto rows = log.Rows();
    ASSERT_GE(rows.size(), 6u);
    EXPECT_TRUE(StartsWith(Utf16ToUtf8(rows[3].text), "107 bytes received in ")) << Utf16ToUtf8(rows[3].text);
    EXPECT_EQ(Utf16ToUtf8(rows[4].text), "7 bytes after the end of the DNS message were left over");
    // A reply without such bytes has no such row.
    TcpScriptedServer exact({TcpBehaviour::Reply, 100});
    OutputLog plain;
    RunWholeQuery(plain, RequestTo({exact.Address()}, true));
    for (const auto& row : plain.Rows()) EXPECT_EQ(Utf16ToUtf8(row.text).find("left over"), std::string::npos);
}

TEST(TcpConnect, RefusedConnectionIsOneErrorRow) {
    RefusingPort port;
    TcpTransport tcp(port.Address());
    const ExchangeResult r = ExchangeOnce(tcp);
    EXPECT_EQ(r.failure, ExchangeFailure::ConnectFailed);
    EXPECT_EQ(r.errorText, "Connection refused");
    EXPECT_EQ(r.bytesSent, 0u);

    OutputLog log;
    EXPECT_FALSE(RunWholeQuery(log, RequestTo({port.Address()}, true)).answered);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"Resolving www.vexor.test...",
                                                    "Question: www.vexor.test. IN A",
                                                    "Sending query to 127.0.0.1 (32 bytes)...",
                                                    "Failed to connect over TCP: Connection refused"}));
}

// A peer that accepts nothing, or promises 65535 bytes and stops: the transport waits until it
// is told to stop, and then ends at once.
TEST(TcpConnect, StopEndsEveryWait) {
    for (const TcpBehaviour behaviour : {TcpBehaviour::NeverAccept, TcpBehaviour::ShortThenSilent}) {
        SCOPED_TRACE(static_cast<int>(behaviour));
        TcpScriptedServer server({behaviour, 1000});
        ASSERT_TRUE(server.Ok());
        TcpTransport tcp(server.Address());
        const ExchangeResult r = testing::StoppedExchange(tcp, [&] {
            if (behaviour == TcpBehaviour::ShortThenSilent) {
                ASSERT_TRUE(server.WaitForQueries(1));
            }
        });
        EXPECT_EQ(r.failure, ExchangeFailure::Stopped);
        EXPECT_TRUE(r.reply.empty());
    }
}

// A message longer than the 16-bit length prefix can say is not sent at all.
TEST(TcpConnect, MessageTooLongForThePrefix) {
    TcpScriptedServer server({TcpBehaviour::Reply, 100});
    ASSERT_TRUE(server.Ok());
    TcpTransport tcp(server.Address());
    ASSERT_TRUE(tcp.Open().Answered());
    StopSignal stop;
    const std::vector<uint8_t> huge(kMaxTcpReply + 1, 0);
    const ExchangeResult r = tcp.Exchange(huge, stop);
    EXPECT_EQ(r.failure, ExchangeFailure::QueryTooLong);
    EXPECT_EQ(r.bytesSent, 0u);
    EXPECT_EQ(server.Connections(), 0);
}

// The error rows of failures no scripted server brings about: the same words as the others,
// then ": " and the reason where one is known.
TEST(ExchangeRows, FailuresNoPeerShows) {
    struct Case { TransportKind transport; ExchangeFailure failure; const char* errorText; const char* row; };
    const Case cases[] = {
        {TransportKind::Udp, ExchangeFailure::SocketFailed, "Broken pipe", "Failed to create the socket!: Broken pipe"},
        {TransportKind::Tcp, ExchangeFailure::SocketFailed, "Broken pipe", "Failed to create the socket!: Broken pipe"},
        {TransportKind::Udp, ExchangeFailure::SendFailed, "Broken pipe", "Failed to send the query!: Broken pipe"},
        {TransportKind::Tcp, ExchangeFailure::QueryTooLong, "",
         "Failed to send the query!: the query is longer than 65535 bytes"},
        {TransportKind::Tcp, ExchangeFailure::SendFailed, "Broken pipe", "Failed to send the query over TCP: Broken pipe"},
        // No reason known: the row alone.
        {TransportKind::Udp, ExchangeFailure::ReceiveFailed, "", "Failed to receive the answer"},
        {TransportKind::Tls, ExchangeFailure::HandshakeFailed, "Error in the pull function.",
         "The TLS handshake with the server failed: Error in the pull function."},
        {TransportKind::Https, ExchangeFailure::HttpFailed, "the stream was reset", "The HTTPS request failed: the stream was reset"},
        {TransportKind::Tls, ExchangeFailure::CertificateRejected, "bad signature", "The server's certificate was refused: bad signature"},
        {TransportKind::Tls, ExchangeFailure::TrustFailed, "No such file or directory",
         "Failed to read the system's trusted certificates: No such file or directory"},
    };
    for (const Case& c : cases) {
        ExchangeResult r;
        r.transport = c.transport;
        r.failure = c.failure;
        r.errorText = c.errorText;
        OutputLog log;
        WriteFailureRow(log, r);
        EXPECT_EQ(Texts(log), std::vector<std::string>{c.row});
        EXPECT_EQ(log.Rows()[0].kind, LogError);
    }
}

// ---- the query command: the retry over TCP after a truncated UDP reply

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
    testing::FixedTimeoutHooks hooks(timeout);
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
    std::optional<ExchangeFailure> overTcp;  // how the first server's exchange over TCP ended, if any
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
    QueryRequest request = RequestTo({first.Address(), second.Address()});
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
    // One result per exchange, in order: the truncated reply, the exchange over TCP, the second
    // server's reply.
    struct Seen { TransportKind transport; ExchangeFailure failure; bool first; };
    std::vector<Seen> want = {{TransportKind::Udp, ExchangeFailure::None, true}};
    if (c.overTcp) want.push_back({TransportKind::Tcp, *c.overTcp, true});
    if (!c.answered) want.push_back({TransportKind::Udp, ExchangeFailure::None, false});
    ASSERT_EQ(outcome.exchanges.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const ExchangeResult& r = outcome.exchanges[i];
        EXPECT_EQ(r.transport, want[i].transport);
        EXPECT_EQ(r.failure, want[i].failure);
        EXPECT_TRUE(SameSocketAddress(r.server, want[i].first ? first.Address() : second.Address()));
    }
    EXPECT_EQ(outcome.exchanges[0].reply.size(), 200u);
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
                  Then({"Truncated, retrying over TCP...", "3000 bytes received", "<report Truncation: No>"}),
                  ExchangeFailure::None},
        RetryCase{"RetryOff", {TcpBehaviour::Reply, 3000}, false, true, kTruncatedUdp, std::nullopt},
        RetryCase{"ResetMovesOn", {TcpBehaviour::Reset, 0}, true, false,
                  Then({"Truncated, retrying over TCP...",
                        "Failed to receive the answer over TCP: Connection reset by peer"}),
                  ExchangeFailure::ReceiveFailed},
        RetryCase{"SilentTcpSharesTheTimeOut", {TcpBehaviour::ShortThenSilent, 1000}, true, false,
                  Then({"Truncated, retrying over TCP...", "DNS request timed-out"}), ExchangeFailure::TimedOut},
        RetryCase{"NeverAcceptsSharesTheTimeOut", {TcpBehaviour::NeverAccept, 0}, true, false,
                  Then({"Truncated, retrying over TCP...", "DNS request timed-out"}), ExchangeFailure::TimedOut}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

// TCP from the start: no datagram is sent, and the TCP worker announces itself.
TEST(TcpOnly, NoUdpAtAll) {
    TruncatingServer server({TcpBehaviour::Reply, 700});
    ASSERT_TRUE(server.Ok());
    QueryRequest request = RequestTo({server.Address()});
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
    const QueryOutcome outcome = RunToEnd(log, RequestTo({first.Address(), second.Address()}), 30,
                                          [&](QueryCommand& command) {
                                              ASSERT_TRUE(first.tcp.WaitForQueries(1));
                                              command.Abort();
                                          });
    EXPECT_TRUE(outcome.aborted);
    EXPECT_EQ(Flow(log), Then({"Truncated, retrying over TCP...", "Operation aborted"}));
    EXPECT_EQ(second.Queries(), 0);
}

// The command going away (the window closing) while the TCP retry waits ends the wait at once:
// with a time-out of 99 s, only the stop signal can end it within the test's limit.
TEST(TcpRetryAbort, DestroyingTheCommandStopsTheTcpWait) {
    TruncatingServer server({TcpBehaviour::NeverAccept, 0});
    ASSERT_TRUE(server.Ok());
    OutputLog log;
    testing::RowSeen retrying(u"Truncated, retrying over TCP...");
    log.AddListener(&retrying);
    testing::FixedTimeoutHooks hooks(99);
    {
        QueryCommand command(log, hooks);
        ASSERT_EQ(command.Start(RequestTo({server.Address()})), QueryStartResult::Started);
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
