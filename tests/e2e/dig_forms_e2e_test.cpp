// vexor-query with the argument and output forms dig and kdig users type, against the fixture's
// nsd (127.0.0.77): @SERVER, -t TYPE, classes, -4/-6, the + options, --short, --zone, --json
// as one array, --jsonl.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "cli/cli_options.h"
#include "cli_run.h"
#include "query_scripted_server.h"

namespace vexor::e2e {
namespace {

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

CliParse Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "vexor-query");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

// The forms as the parse reads them: servers in order wherever they stand, -t as a type or a
// time-out, classes, families, the + options, IXFR=SERIAL and keys.
TEST(DigForms, Parsed) {
    const CliParse p = Parse({"@192.0.2.1", "-t", "MX", "name", "-s", "192.0.2.2", "@tls://[2001:db8::53]", "-t", "7",
                              "CH", "txt", "@dns.example", "-6", "+norec", "+tcp", "+notcp", "+dnssec"});
    ASSERT_EQ(p.error, "");
    const CliOptions& o = p.options;
    ASSERT_EQ(o.servers.size(), 4u);
    EXPECT_EQ(ServerAddressText(*o.servers[0].address), "192.0.2.1");
    EXPECT_EQ(ServerAddressText(*o.servers[1].address), "192.0.2.2");
    EXPECT_EQ(o.servers[2].scheme, ServerScheme::Tls);
    EXPECT_EQ(o.servers[3].host, "dns.example");
    EXPECT_FALSE(o.servers[3].address);  // looked up by the program
    EXPECT_EQ(o.name, "name");
    EXPECT_EQ(o.types, (std::vector<uint16_t>{15, 16}));  // -t's first, then the words'
    EXPECT_EQ(o.timeoutSeconds, 7);
    EXPECT_EQ(o.klass, 3);
    EXPECT_EQ(o.family, AF_INET6);
    EXPECT_FALSE(o.recursion);
    EXPECT_FALSE(o.tcpOnly);
    EXPECT_TRUE(o.dnssecOk);
    EXPECT_NE(o.ednsPayload, 0);

    const CliParse x = Parse({"-c", "class65280", "-4", "+short", "-tIXFR=2026121501", "zone.example", "AXFR",
                              "-y", "hmac-sha512:k.example:c2VjcmV0"});
    ASSERT_EQ(x.error, "");
    EXPECT_EQ(x.options.klass, 65280);
    EXPECT_EQ(x.options.family, AF_INET);
    EXPECT_TRUE(x.options.shortForm);
    EXPECT_EQ(x.options.types, (std::vector<uint16_t>{251, 252}));
    EXPECT_EQ(x.options.ixfrSerial, 2026121501u);
    ASSERT_TRUE(x.options.tsigKey);
    EXPECT_EQ(x.options.tsigKey->name, "k.example");
    EXPECT_EQ(x.options.tsigKey->algorithm, TsigAlgorithm::HmacSha512);

    // Our own forms keep their meaning: the time-out's number, --json, names that only look odd.
    const CliParse own = Parse({"-t", "0", "--json", "--", "+name"});
    ASSERT_EQ(own.error, "");
    EXPECT_EQ(own.options.timeoutSeconds, 0);
    EXPECT_TRUE(own.options.json);
    EXPECT_FALSE(own.options.jsonLines);
    EXPECT_EQ(own.options.name, "+name");
    EXPECT_EQ(own.options.types, std::vector<uint16_t>{1});
    EXPECT_TRUE(Parse({"-t", "100", "x"}).error.find("bad time-out") == 0);
    EXPECT_TRUE(Parse({"--jsonl", "x"}).options.jsonLines);
    EXPECT_TRUE(Parse({"--zone", "x"}).options.zoneForm);
    EXPECT_EQ(Parse({"-k", "key.conf", "x"}).options.tsigKeyFile, "key.conf");
    EXPECT_EQ(Parse({"-y", "k:c2VjcmV0", "-k", "f", "x"}).error, "-y and -k cannot be given together");
}

// The argument forms give the same query as our own options: the same question row, the same answer.
TEST(DigForms, ArgumentFormsAskTheSameQuestion) {
    struct Case {
        std::vector<std::string> args;
        std::string question;  // the row
        std::string answer;    // a row of the report
    };
    const Case cases[] = {
        {{"@127.0.0.77", "www.vexor.test"}, "Question: www.vexor.test. IN A", "192.0.2.80"},
        {{"www.vexor.test", "@127.0.0.77", "AAAA"}, "Question: www.vexor.test. IN AAAA", "2001:db8::80"},
        {{"-t", "MX", "@127.0.0.77", "vexor.test"}, "Question: vexor.test. IN MX", "mail.vexor.test"},
        {{"-tTXT", "-s", "127.0.0.77", "www.vexor.test"}, "Question: www.vexor.test. IN TXT", "v=test1"},
        // A number after -t stays the time-out.
        {{"-t", "3", "@127.0.0.77", "www.vexor.test", "TYPE28"}, "Question: www.vexor.test. IN AAAA", "2001:db8::80"},
        {{"+tcp", "+norec", "@127.0.0.77", "www.vexor.test", "IN", "A"}, "Question: www.vexor.test. IN A", "192.0.2.80"},
        // A class by option and by word; the server answers its own CHAOS names.
        {{"-c", "CH", "@127.0.0.77", "id.server", "TXT"}, "Question: id.server. CH TXT", "id.server"},
        {{"@127.0.0.77", "id.server", "CH", "TXT"}, "Question: id.server. CH TXT", "id.server"},
        {{"--class=CLASS3", "@127.0.0.77", "id.server", "TXT"}, "Question: id.server. CH TXT", "id.server"},
        {{"-4", "@127.0.0.77", "@::1", "www.vexor.test"}, "Question: www.vexor.test. IN A", "192.0.2.80"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("\n" + c.question + "\nSending query to 127.0.0.77 "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.answer), std::string::npos) << r.out;
    }
    // +tcp and +norec did what their options do.
    const CliRun tcp = RunCli({"+tcp", "+norec", "+json", "@127.0.0.77", "www.vexor.test"});
    const nlohmann::json doc = nlohmann::json::parse(tcp.out, nullptr, false);
    ASSERT_TRUE(doc.is_array()) << tcp.out;
    EXPECT_EQ(doc[0]["transport"], "tcp");
    EXPECT_EQ(doc[0]["RD"], false);
    EXPECT_EQ(doc[0]["questionRRs"][0]["CLASSname"], "IN");
    const CliRun chaos = RunCli({"--json", "-c", "CH", "@127.0.0.77", "id.server", "TXT"});
    const nlohmann::json ch = nlohmann::json::parse(chaos.out, nullptr, false);
    ASSERT_TRUE(ch.is_array()) << chaos.out;
    EXPECT_EQ(ch[0]["questionRRs"][0]["CLASSname"], "CH");
    EXPECT_EQ(ch[0]["answerRRs"][0]["CLASSname"], "CH");
}

// -6 leaves only IPv6 servers (none here: nothing is asked); a host name is looked up with the
// system's resolver and its address asked.
TEST(DigForms, FamilyAndHostNames) {
    const CliRun none = RunCli({"-6", "@127.0.0.77", "www.vexor.test"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "vexor-query: no server to ask\n");
    EXPECT_EQ(none.out, "");

    testing::ScriptedServer server({});
    ASSERT_TRUE(server.Ok());
    const std::string port = std::to_string(ntohs(server.Address().sin_port));
    const CliRun named = RunCli({"-p", port, "@localhost", "www.vexor.test"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("\nSending query to 127.0.0.1 (32 bytes)...\n"), std::string::npos) << named.out;
    EXPECT_EQ(server.Queries(), 1);

    const CliRun unknown = RunCli({"@no-such-host.invalid", "www.vexor.test"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err.rfind("vexor-query: cannot look up the server no-such-host.invalid: ", 0), 0u) << unknown.err;
}

TEST(DigForms, ShortPrintsTheAnswersDataOnly) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"--short", "www.vexor.test"}, "192.0.2.80\n"},
        {{"+short", "vexor.test", "MX"}, "10 mail.vexor.test.\n20 mail2.vexor.test.\n"},
        // A CNAME chain: its names with their final dot, then the addresses.
        {{"+short", "alias.vexor.test"}, "www.vexor.test.\n192.0.2.80\n"},
        // A '<' keeps the codec's escape, which zone files read as the character itself.
        {{"--short", "www.vexor.test", "TXT"}, "\"v=test1\" \"second string\" \"third \\<20> string\"\n"},
        {{"--short", "nothing.vexor.test"}, ""},
        // Types and data from the reply in their zone-file form.
        {{"--short", "www.vexor.test", "A", "AAAA"}, "192.0.2.80\n2001:db8::80\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "@127.0.0.77");
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << args[1] << " " << args[2];
        EXPECT_EQ(r.err, "");
    }
    // An error row still reaches standard error, alone.
    const CliRun refused = RunCli({"--short", "-t", "1", "@127.0.0.79", "www.vexor.test"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "Failed to receive the answer: Connection refused\n");
}

TEST(DigForms, ZoneLinesOfEverySection) {
    const CliRun r = RunCli({"--zone", "@127.0.0.77", "www.vexor.test"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "www.vexor.test. 3600 IN A 192.0.2.80\n"
              "vexor.test. 3600 IN NS ns1.vexor.test.\n"
              "vexor.test. 3600 IN NS ns2.vexor.test.\n"
              "ns1.vexor.test. 3600 IN A 127.0.0.77\n"
              "ns2.vexor.test. 3600 IN A 127.0.0.77\n");
    // The OPT record belongs to the message, not to a zone.
    const CliRun edns = RunCli({"--zone", "--edns", "@127.0.0.77", "vexor.test", "SOA"});
    EXPECT_EQ(edns.out.find(" OPT "), std::string::npos) << edns.out;
    EXPECT_EQ(edns.out.rfind("vexor.test. 3600 IN SOA ns1.vexor.test. hostmaster.vexor.test. 2026121501 7200 900 "
                             "1209600 300\n", 0),
              0u)
        << edns.out;
}

// --json is one document for the run, whatever the number of replies; --jsonl one line each.
TEST(DigForms, JsonArrayAndJsonLines) {
    const CliRun array = RunCli({"--json", "@127.0.0.77", "www.vexor.test", "A", "AAAA", "MX"});
    EXPECT_EQ(array.status, 0);
    EXPECT_EQ(Lines(array.out), 1u);
    const nlohmann::json doc = nlohmann::json::parse(array.out, nullptr, false);
    ASSERT_TRUE(doc.is_array()) << array.out;
    ASSERT_EQ(doc.size(), 3u);
    EXPECT_EQ(doc[1]["questionRRs"][0]["TYPEname"], "AAAA");

    const CliRun lines = RunCli({"--jsonl", "@127.0.0.77", "www.vexor.test", "A", "AAAA", "MX"});
    ASSERT_EQ(Lines(lines.out), 3u) << lines.out;
    // The same objects, member for member (the times and IDs aside).
    size_t start = 0;
    for (size_t i = 0; i < 3; ++i) {
        const size_t end = lines.out.find('\n', start);
        nlohmann::json one = nlohmann::json::parse(lines.out.substr(start, end - start), nullptr, false);
        ASSERT_TRUE(one.is_object());
        nlohmann::json other = doc[i];
        for (const char* varying : {"ID", "milliseconds", "messageOctetsHEX"}) {
            one.erase(varying);
            other.erase(varying);
        }
        EXPECT_EQ(one, other);
        start = end + 1;
    }
    // No reply at all is still one document.
    const CliRun none = RunCli({"--json", "-t", "0", "@127.0.0.79", "www.vexor.test"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "[]\n");
}

TEST(DigForms, BadForms) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"+nosuch", "x"}, "unknown option '+nosuch'"},
        {{"-c", "XX", "x"}, "bad class 'XX' (IN, CH, HS, NONE, ANY or CLASSnnn)"},
        {{"-t", "NOSUCH", "x"}, "unknown record type 'NOSUCH' for -t"},
        {{"--short", "--zone", "x"}, "--short, --zone and --json (--jsonl) cannot be given together"},
        {{"x", "IXFR"}, "IXFR needs the serial of the zone you have: IXFR=SERIAL"},
        {{"-y", "nokey", "x"}, "bad TSIG key for -y (give NAME:SECRET or ALGORITHM:NAME:SECRET)"},
        {{"-y", "hmac-sha999:k:AAAA", "x"}, "bad TSIG key for -y (unknown algorithm 'hmac-sha999')"},
        {{"@tls://", "x"}, ""},
    };
    for (const auto& [args, error] : cases) {
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "");
        if (!error.empty()) {
            EXPECT_EQ(r.err, "vexor-query: " + error + "\n");
        }
    }
}

}  // namespace
}  // namespace vexor::e2e
