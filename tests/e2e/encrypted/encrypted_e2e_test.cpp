// DNS over TLS and over HTTPS against a real server (unbound of scripts/encrypted-dns-fixture on
// 127.0.0.17, with a test authority made at its start): the same answers as over UDP, padded
// queries, and one error row for each failed check, with no answer.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_run.h"
#include "e2e_support.h"
#include "servers/server_form.h"

namespace vexor::e2e {
namespace {

const std::string kFixture = VEXOR_TLS_FIXTURE_DIR;
const std::string kCa = kFixture + "/ca.pem";
const std::string kOtherCa = kFixture + "/other-ca.pem";
const char kTls[] = "tls://127.0.0.17";
const char kHttps[] = "https://127.0.0.17/dns-query";

QueryServerRow EncryptedServer(const char* text) {
    QueryServerRow row;
    row.ticked = true;
    row.form = ParseServerForm(text).form.value_or(ServerForm{});
    return row;
}

// The rows of the answer section: from its heading to the blank row after it.
std::vector<std::string> AnswerRows(const std::vector<std::string>& rows) {
    const int first = IndexOf(rows, "Answer Records:");
    if (first < 0) return {};
    std::vector<std::string> out;
    for (size_t i = static_cast<size_t>(first); i < rows.size() && !rows[i].empty(); ++i) out.push_back(rows[i]);
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Each over UDP from the zones' own server, then over TLS and HTTPS through unbound: the same
// answer records, and each encrypted query padded to one block of 128 bytes.
TEST(EncryptedE2E, SameAnswerAsOverUdp) {
    const std::pair<std::u16string, uint16_t> questions[] = {
        {u"www.vexor.test", 1}, {u"vexor.test", 15}, {u"www.vexor.test", 16}, {u"alias.vexor.test", 1},
        {u"www.vexor.test", 28},
    };
    for (const auto& [name, type] : questions) {
        SCOPED_TRACE(Utf16ToUtf8(name) + " " + std::to_string(type));
        OutputLog udpLog;
        ASSERT_TRUE(RunToEnd(udpLog, Request(name, {type}, {FixtureServer()}), 3).answered);
        const std::vector<std::string> expected = AnswerRows(Texts(udpLog));
        ASSERT_FALSE(expected.empty());
        for (const char* server : {kTls, kHttps}) {
            SCOPED_TRACE(server);
            QueryRequest request = Request(name, {type}, {EncryptedServer(server)});
            request.caFile = kCa;
            OutputLog log;
            const QueryOutcome o = RunToEnd(log, request, 5);
            EXPECT_TRUE(o.answered);
            const std::vector<std::string> rows = Texts(log);
            ASSERT_GE(rows.size(), 3u);
            EXPECT_EQ(rows[1].rfind("Question: ", 0), 0u) << rows[1];
            EXPECT_EQ(rows[2], "Sending query to " + ServerFormUrl(*ParseServerForm(server).form) + " (128 bytes)...");
            EXPECT_EQ(AnswerRows(rows), expected);
        }
    }
}

// vexor-query says the transport in its rows and its JSON; queries of longer names fill more
// blocks; EDNS asked for or not, the query carries its padding.
TEST(EncryptedE2E, CliRowsAndJson) {
    const CliRun tls = RunCli({"--rows", "-s", kTls, "--ca-file", kCa, "www.vexor.test"});
    EXPECT_EQ(tls.status, 0) << tls.err;
    EXPECT_EQ(tls.out.rfind("1\t0\tResolving www.vexor.test...\n2\t0\tQuestion: www.vexor.test. IN A\n"
                            "2\t0\tSending query to tls://127.0.0.17:853 (128 bytes)...\n", 0), 0u)
        << tls.out;
    EXPECT_NE(tls.out.find("\n5\t0\twww.vexor.test<20>IN<05>A<10>3600<10>192.0.2.80\n"), std::string::npos) << tls.out;

    const std::string label(63, 'x');
    const std::pair<std::vector<std::string>, const char*> sizes[] = {
        {{"--edns", "www.vexor.test"}, "(128 bytes)"},
        {{"--dnssec", "--bufsize", "4096", "www.vexor.test"}, "(128 bytes)"},
        {{label + "." + label + ".vexor.test"}, "(256 bytes)"},
    };
    for (const auto& [args, size] : sizes) {
        std::vector<std::string> all = {"--rows", "-s", kHttps, "--ca-file", kCa};
        all.insert(all.end(), args.begin(), args.end());
        const CliRun r = RunCli(all);
        EXPECT_NE(r.out.find("\t0\tSending query to https://127.0.0.17:443/dns-query " + std::string(size) + "...\n"),
                  std::string::npos)
            << r.out;
    }

    for (const auto& [server, transport, port] : {std::tuple{kTls, "tls", 853}, std::tuple{kHttps, "https", 443}}) {
        const CliRun j = RunCli({"--jsonl", "-s", server, "--ca-file", kCa, "www.vexor.test", "A", "TXT"});
        EXPECT_EQ(j.status, 0) << j.err;
        const std::vector<std::string> lines = Lines(j.out);
        ASSERT_EQ(lines.size(), 2u) << j.out;  // one document per message
        for (const std::string& line : lines) {
            const nlohmann::json doc = nlohmann::json::parse(line);
            EXPECT_EQ(doc["transport"], transport);
            EXPECT_EQ(doc["server"], "127.0.0.17");
            EXPECT_EQ(doc["port"], port);
        }
    }
}

// A listener on loopback that takes each connection and closes it at once.
class ClosingListener {
public:
    ClosingListener() : stop_(eventfd(0, EFD_CLOEXEC)) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 4) != 0) return;
        socklen_t length = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
            while (poll(fds, 2, -1) >= 0 && fds[1].revents == 0) {
                const int conn = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (conn >= 0) close(conn);
            }
        });
    }
    ~ClosingListener() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(stop_, &one, sizeof one);
        if (thread_.joinable()) thread_.join();
        close(fd_);
        close(stop_);
    }
    uint16_t Port() const { return port_; }

private:
    int stop_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

// Each failed check or refusal: exit status 1, the sending row, then one error row that says
// why, and no report.
TEST(EncryptedE2E, FailuresAreOneErrorRow) {
    ClosingListener closing;
    ASSERT_NE(closing.Port(), 0);
    const std::string closingUrl = "tls://127.0.0.1:" + std::to_string(closing.Port());
    struct Case {
        std::vector<std::string> args;
        std::string row;
    };
    const Case cases[] = {
        {{"-s", kTls, "--ca-file", kOtherCa}, "The server's certificate is not trusted"},
        {{"-s", kHttps, "--ca-file", kOtherCa}, "The server's certificate is not trusted"},
        // The system's store does not hold the test's authority.
        {{"-s", kTls}, "The server's certificate is not trusted"},
        {{"-s", kTls, "--ca-file", kCa, "--tls-name", "other.vexor.test"},
         "The server's certificate does not match the name other.vexor.test"},
        {{"-s", kHttps, "--ca-file", kCa, "--tls-name", "other.vexor.test"},
         "The server's certificate does not match the name other.vexor.test"},
        {{"-s", "https://127.0.0.17/no-such-path", "--ca-file", kCa}, "The server answered with HTTP status 404"},
        {{"-s", closingUrl, "--ca-file", kCa}, "The server closed the connection during the TLS handshake"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--rows", "-t", "5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("www.vexor.test");
        SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 2 ? c.args.back() : ""));
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 4u) << r.out;
        EXPECT_EQ(lines[1], "2\t0\tQuestion: www.vexor.test. IN A");
        EXPECT_EQ(lines[2].rfind("2\t0\tSending query to ", 0), 0u) << lines[2];
        EXPECT_EQ(lines[3], "3\t0\t" + c.row);
    }
    // -4 and -6 also choose among a host name's addresses: localhost's IPv4 address reaches the
    // listener, and with -6 it is never asked (there is no IPv6 address, or nothing listens there).
    const std::string byName = "tls://localhost:" + std::to_string(closing.Port());
    const CliRun four = RunCli({"--rows", "-4", "-s", byName, "--ca-file", kCa, "www.vexor.test"});
    EXPECT_NE(four.out.find("The server closed the connection during the TLS handshake"), std::string::npos)
        << four.out;
    const CliRun six = RunCli({"--rows", "-6", "-t", "5", "-s", byName, "--ca-file", kCa, "www.vexor.test"});
    EXPECT_EQ(six.status, 1);
    EXPECT_EQ(six.out.find("during the TLS handshake"), std::string::npos) << six.out;
    EXPECT_EQ(six.out.find("127.0.0.1"), std::string::npos) << six.out;
    // With the right name given, the certificate carries it.
    const CliRun named = RunCli({"-s", kTls, "--ca-file", kCa, "--tls-name", "dns.vexor.test", "www.vexor.test"});
    EXPECT_EQ(named.status, 0) << named.out;
}

// --compare over TLS and HTTPS: both servers asked at once, each over its own transport, and
// their answers (the same records, the resolver's TTLs ignored) in one group.
TEST(EncryptedE2E, CompareOverTlsAndHttps) {
    const CliRun r = RunCli({"--json", "--repeat", "2", "--ca-file", kCa, "-s", kTls, "-s", kHttps, "www.vexor.test"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto docs = nlohmann::json::parse(r.out);
    ASSERT_EQ(docs.size(), 1u);
    const auto& servers = docs[0]["servers"];
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0]["transport"], "tls");
    EXPECT_EQ(servers[0]["port"], 853);
    EXPECT_EQ(servers[1]["transport"], "https");
    EXPECT_EQ(servers[1]["port"], 443);
    for (const auto& server : servers) {
        EXPECT_EQ(server["status"], "answered") << server.dump();
        EXPECT_EQ(server["samples"].size(), 2u);
        EXPECT_EQ(server["group"], 0);
    }
    EXPECT_EQ(docs[0]["groups"].size(), 1u);
}

}  // namespace
}  // namespace vexor::e2e
