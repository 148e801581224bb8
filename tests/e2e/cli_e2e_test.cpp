// The built vexor-query as a user runs it: output, exit status, usage errors, Ctrl-C.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli_run.h"
#include "e2e_support.h"

namespace vexor::e2e {
namespace {

TEST(CliE2E, AnswerAndColumns) {
    const CliRun r = RunCli({"-s", "127.0.0.77", "www.vexor.test"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Resolving www.vexor.test...\nQuestion: www.vexor.test. IN A\n"
                          "Sending query to 127.0.0.77 (32 bytes)...\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nName                Class Type     TTL       Data\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nwww.vexor.test      IN   A         3600      192.0.2.80\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  1 Answers\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);  // no colour into a pipe
    EXPECT_TRUE(r.err.empty());
}

TEST(CliE2E, RowsAreKindIndentText) {
    const CliRun r =
        RunCli({"--rows", "--single-message", "--server=127.0.0.77", "--timeout", "3", "vexor.test", "mx", "TXT"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("1\t0\tResolving vexor.test...\n2\t0\tQuestion: vexor.test. IN MX\n"
                          "2\t0\tQuestion: vexor.test. IN TXT\n2\t0\tSending query to 127.0.0.77 (34 bytes)...\n", 0), 0u)
        << r.out;
    // The two questions get a Format Error reply.
    EXPECT_NE(r.out.find("\n5\t1\t\t0 Questions\n"), std::string::npos) << r.out;

    const CliRun each = RunCli({"--rows", "--one-per-type", "-s127.0.0.77", "www.vexor.test", "txt"});
    EXPECT_NE(each.out.find("\n5\t0\twww.vexor.test<20>IN<05>TEXT<10>3600<10>v=test1\n5\t0\t<45>second string\n"),
              std::string::npos)
        << each.out;
}

// Two types by default: one message each, and each gets its answer.
TEST(CliE2E, OneMessagePerTypeByDefault) {
    const CliRun r = RunCli({"--rows", "-s127.0.0.77", "www.vexor.test", "A", "TXT"});
    EXPECT_EQ(r.status, 0);
    const size_t first = r.out.find("Sending query to 127.0.0.77 (32 bytes)...");
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Sending query to 127.0.0.77 (32 bytes)...", first + 1), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("www.vexor.test<20>IN<05>A<10>3600<10>192.0.2.80\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("www.vexor.test<20>IN<05>TEXT<10>3600<10>v=test1\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Format Error"), std::string::npos) << r.out;
}

TEST(CliE2E, ReverseAndNumericTypes) {
    const CliRun ptr = RunCli({"--rows", "-s", "127.0.0.77", "--reverse", "ipv4", "80.2.0.192"});
    EXPECT_EQ(ptr.status, 0);
    EXPECT_NE(ptr.out.find("80.2.0.192.in-addr.arpa<20>IN<05>PTR<10>3600<10>www.vexor.test\n"), std::string::npos)
        << ptr.out;
    // -x takes the address as it is usually written and asks its PTR.
    const std::pair<const char*, const char*> addresses[] = {
        {"192.0.2.80", "\n5\t0\t80.2.0.192.in-addr.arpa<20>IN<05>PTR<10>3600<10>www.vexor.test\n"},
        {"2001:db8::80", "\n5\t0\t0.8.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa"
                         "<20>IN<05>PTR<10>3600<10>www.vexor.test\n"},
    };
    for (const auto& [address, row] : addresses) {
        const CliRun x = RunCli({"--rows", "-s", "127.0.0.77", "-x", address});
        EXPECT_EQ(x.status, 0) << x.err;
        EXPECT_NE(x.out.find(row), std::string::npos) << x.out;
    }
    const CliRun wks = RunCli({"--rows", "-s", "127.0.0.77", "host.vexor.test", "11"});
    EXPECT_NE(wks.out.find("<05>WKS<10>3600<10>192.0.2.80:TCP\n"), std::string::npos) << wks.out;
}

// Names with non-ASCII letters: the title row as typed, the A-labels on the wire (42 bytes), and
// received A-labels followed by their Unicode form, as owner and as data.
TEST(CliE2E, InternationalNames) {
    const CliRun r = RunCli({"--rows", "-s", "127.0.0.77", "B\xc3\x9c" "cher.vexor.test"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("1\t0\tResolving B\xc3\x9c" "cher.vexor.test...\n"
                          "2\t0\tQuestion: xn--bcher-kva.vexor.test. (b\xc3\xbc" "cher.vexor.test) IN A\n"
                          "2\t0\tSending query to 127.0.0.77 (42 bytes)...\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n5\t0\txn--bcher-kva.vexor.test (b\xc3\xbc" "cher.vexor.test)<20>IN<05>A<10>3600<10>"
                         "192.0.2.81\n"), std::string::npos) << r.out;
    const CliRun alias = RunCli({"--rows", "-s", "127.0.0.77", "idn.vexor.test"});
    EXPECT_NE(alias.out.find("\n5\t0\tidn.vexor.test<20>IN<05>CNAME<10>3600<10>xn--bcher-kva.vexor.test (b\xc3\xbc"
                             "cher.vexor.test)\n"), std::string::npos) << alias.out;
}

bool LoopbackHasIPv6() {
    const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// The fixture's server on ::1 is asked over UDP, over TCP, and after a silent IPv4 server.
TEST(CliE2E, IPv6Server) {
    if (!LoopbackHasIPv6()) GTEST_SKIP() << "no ::1 on this machine";
    struct Case {
        std::vector<std::string> args;
        std::string flow;  // the rows before the report
    };
    const Case cases[] = {
        {{"-s", "::1"}, "Resolving www.vexor.test...\nQuestion: www.vexor.test. IN A\nSending query to ::1 (32 bytes)...\n"},
        {{"--tcp", "--server=0::1"},
         "Resolving www.vexor.test...\nQuestion: www.vexor.test. IN A\nSending query to ::1 (32 bytes)...\n"},
        // Nothing answers on 127.0.0.79; the next server is ::1.
        {{"-t", "1", "-s", "127.0.0.79", "-s", "::1"},
         "Resolving www.vexor.test...\nQuestion: www.vexor.test. IN A\nSending query to 127.0.0.79 (32 bytes)...\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("www.vexor.test");
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.flow, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("\nSending query to ::1 (32 bytes)...\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\nwww.vexor.test      IN   A         3600      192.0.2.80\n"), std::string::npos) << r.out;
    }
    const CliRun json = RunCli({"--jsonl", "-s", "::1", "www.vexor.test"});
    const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << json.out;
    EXPECT_EQ(doc["server"], "::1");
    EXPECT_EQ(doc["port"], 53);
}

// -p asks another port: the fixture's second one answers, a port where nothing listens does not.
TEST(CliE2E, OtherPort) {
    for (const char* port : {"-p5300", "--port=5300"}) {
        const CliRun r = RunCli({port, "-s", "127.0.0.77", "www.vexor.test"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\nwww.vexor.test      IN   A         3600      192.0.2.80\n"), std::string::npos) << r.out;
    }
    const CliRun none = RunCli({"-p", "5301", "-t", "1", "-s", "127.0.0.77", "www.vexor.test"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out.find(" bytes received in "), std::string::npos) << none.out;
}

// The columns report read back: the header's values and each section's records, field by field.
struct ColumnsRecord {
    std::string name, unicode, klass, type, ttl;
    std::vector<std::string> data;  // one entry per line
};
struct ColumnsReport {
    std::map<std::string, std::string> values;  // "Response Code", "Authoritative Answer", "Answers", ...
    std::map<std::string, std::vector<ColumnsRecord>> sections;
    std::string bytesReceived;
};

ColumnsReport ReadColumns(const std::string& out) {
    static const std::map<std::string, std::string> kSections = {
        {"Answer Records", "answerRRs"}, {"Name Server Records", "authorityRRs"}, {"Additional Records", "additionalRRs"}};
    ColumnsReport report;
    std::vector<ColumnsRecord>* section = nullptr;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            section = nullptr;
            continue;
        }
        if (section != nullptr) {
            if (line.rfind("Name ", 0) == 0) continue;  // the heading
            if (line[0] == ' ') {  // a continuation line under the Data column
                section->back().data.push_back(line.substr(line.find_first_not_of(' ')));
                continue;
            }
            std::istringstream fields(line);
            ColumnsRecord r;
            fields >> r.name >> std::ws;
            if (fields.peek() == '(') fields >> r.unicode;  // an A-label owner's Unicode form
            fields >> r.klass >> r.type >> r.ttl >> std::ws;
            std::string data;
            std::getline(fields, data);
            r.data.push_back(data);
            section->push_back(r);
            continue;
        }
        if (const size_t at = line.find(" bytes received in "); at != std::string::npos) {
            report.bytesReceived = line.substr(0, at);
        } else if (line.rfind("Response Code ", 0) == 0) {  // "Response Code [0]: No Error"
            report.values["Response Code"] = line.substr(14);
        } else if (const size_t colon = line.find(": "); colon != std::string::npos) {
            const std::string key = line.substr(0, colon);
            if (auto s = kSections.find(key); s != kSections.end()) section = &report.sections[s->second];
            else report.values[key] = line.substr(colon + 2);
        } else if (line.rfind("  ", 0) == 0) {  // "  1 Answers"
            std::istringstream count(line);
            std::string n, what;
            count >> n >> std::ws;
            std::getline(count, what);
            report.values[what] = n;
        }
    }
    return report;
}

// --json gives one document per run, an array of one object per reply, parsed back here and
// compared with the columns report of the same question, field by field; the progress rows went
// to standard error.
TEST(CliE2E, JsonMatchesColumns) {
    const std::pair<const char*, const char*> questions[] = {
        {"www.vexor.test", "AAAA"}, {"vexor.test", "SOA"},      {"vexor.test", "MX"},
        {"idn.vexor.test", "A"},    {"host.vexor.test", "HINFO"}, {"_sip._udp.vexor.test", "SRV"},
        {"nothing.vexor.test", "A"}, {"www.vexor.test", "TXT"}, {"ctrl.vexor.test", "TXT"},
        {"loc.types.vexor.test", "LOC"},
    };
    for (const auto& [name, type] : questions) {
        SCOPED_TRACE(std::string(name) + " " + type);
        const CliRun columns = RunCli({"-s", "127.0.0.77", name, type});
        const CliRun json = RunCli({"--json", "-s", "127.0.0.77", name, type});
        ASSERT_EQ(columns.status, 0);
        ASSERT_EQ(json.status, 0) << json.err;
        ASSERT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1) << json.out;
        const nlohmann::json array = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_TRUE(array.is_array()) << json.out;
        ASSERT_EQ(array.size(), 1u) << json.out;
        const nlohmann::json& doc = array[0];
        const ColumnsReport report = ReadColumns(columns.out);

        EXPECT_EQ(json.err.rfind(std::string("Resolving ") + name + "...\nQuestion: " + name + ". IN " + type +
                                     "\nSending query to 127.0.0.77",
                                 0),
                  0u)
            << json.err;
        EXPECT_NE(json.err.find("\n" + report.bytesReceived + " bytes received in "), std::string::npos) << json.err;
        EXPECT_EQ(std::to_string(doc["messageSize"].get<int>()), report.bytesReceived);
        EXPECT_EQ(doc["server"], "127.0.0.77");
        EXPECT_EQ(doc["port"], 53);
        EXPECT_EQ(doc["transport"], "udp");
        EXPECT_EQ(report.values.at("Response Code").rfind("[" + std::to_string(doc["RCODE"].get<int>()) + "]", 0), 0u);
        const std::pair<const char*, const char*> flags[] = {
            {"AA", "Authoritative Answer"}, {"RA", "Recursion Available"}, {"TC", "Truncation"}};
        for (const auto& [member, text] : flags)
            EXPECT_EQ(doc[member].get<bool>() ? "Yes" : "No", report.values.at(text)) << member;
        const std::pair<const char*, const char*> counts[] = {
            {"QDCOUNT", "Questions"}, {"ANCOUNT", "Answers"}, {"NSCOUNT", "Name Servers"}, {"ARCOUNT", "Additionals"}};
        for (const auto& [member, text] : counts)
            EXPECT_EQ(std::to_string(doc[member].get<int>()), report.values.at(text)) << member;
        ASSERT_EQ(doc["questionRRs"].size(), 1u);
        EXPECT_EQ(doc["questionRRs"][0]["NAME"], name);
        EXPECT_EQ(doc["questionRRs"][0]["TYPE"], ParseRecordType(type).value_or(0));

        for (const char* section : {"answerRRs", "authorityRRs", "additionalRRs"}) {
            const auto it = report.sections.find(section);
            const std::vector<ColumnsRecord> none;
            const std::vector<ColumnsRecord>& records = it == report.sections.end() ? none : it->second;
            ASSERT_EQ(doc[section].size(), records.size()) << section;
            for (size_t i = 0; i < records.size(); ++i) {
                const nlohmann::json& rr = doc[section][i];
                const ColumnsRecord& c = records[i];
                EXPECT_EQ(rr["NAME"], c.name);
                EXPECT_EQ(rr["CLASSname"], c.klass);
                EXPECT_EQ(rr["TYPE"], ParseRecordType(c.type).value_or(0));  // the report's TEXT is TXT here
                EXPECT_EQ(std::to_string(rr["TTL"].get<uint32_t>()), c.ttl);
                std::string data;
                for (const std::string& l : c.data) data += (data.empty() ? "" : "\n") + l;
                EXPECT_EQ(rr["rdata" + rr["TYPEname"].get<std::string>()], data) << c.name;
                EXPECT_EQ(rr["RDATAHEX"].get<std::string>().size(), 2 * rr["RDLENGTH"].get<size_t>());
            }
        }
    }
}

// Received text cannot drive the terminal nor make cells: the codec writes it in presentation
// form, so columns and --rows into a pipe show the same escaped text.
TEST(CliE2E, ControlCharactersAndTagsFromTheReply) {
    struct Case {
        std::vector<std::string> args;
        std::string shown;
    };
    const Case cases[] = {
        {{"-s", "127.0.0.77", "ctrl.vexor.test", "TXT"}, "3600      red\\027[31mtext\n"},
        {{"--rows", "-s", "127.0.0.77", "ctrl.vexor.test", "TXT"}, "<10>red\\027[31mtext\n"},
        {{"-s", "127.0.0.77", "www.vexor.test", "TXT"}, "third \\<20> string\n"},
        {{"--rows", "-s", "127.0.0.77", "www.vexor.test", "TXT"}, "\t<45>third \\<20> string\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    }
}

// Exit status 1 when nobody answers: a silent server times out; an address where nothing
// listens refuses at once, long before its 30-second time-out.
TEST(CliE2E, NoAnswerExitsWithOne) {
    SilentServer silent("127.0.0.78");
    ASSERT_TRUE(silent.Bound()) << "binding UDP port 53 on 127.0.0.78 needs root";
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"-t", "0", "-s", "127.0.0.78", "www.vexor.test"}, "DNS request timed-out\n"},
        {{"-t", "30", "-s", "127.0.0.79", "www.vexor.test"}, "Failed to receive the answer: Connection refused\n"},
    };
    for (const auto& [args, row] : cases) {
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(row), std::string::npos) << r.out;
    }
}

// An error row says why after ": ": a port where nothing listens on loopback (UDP: the ICMP
// refusal; TCP: the refused connection), a name the wire cannot carry.
TEST(CliE2E, ErrorRowsSayWhy) {
    const std::string label64(64, 'x');
    const std::string label63(63, 'x');
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-t", "30", "-s", "127.0.0.79", "www.vexor.test"},
         "Sending query to 127.0.0.79 (32 bytes)...\nFailed to receive the answer: Connection refused\n"},
        {{"-t", "30", "-p", "5354", "-s", "::1", "www.vexor.test"},
         "Sending query to ::1 (32 bytes)...\nFailed to receive the answer: Connection refused\n"},
        {{"-t", "30", "--tcp", "-s", "127.0.0.79", "www.vexor.test"},
         "Sending query to 127.0.0.79 (32 bytes)...\nFailed to connect over TCP: Connection refused\n"},
        {{"-s", "127.0.0.77", label64 + ".vexor.test"},
         "Failed to create the query packet: a label is longer than 63 bytes\n"},
        {{"-s", "127.0.0.77", "www..vexor.test"}, "Failed to create the query packet: a label is empty\n"},
        // 244 bytes in wire form, 257 with the reverse suffix.
        {{"-s", "127.0.0.77", "--reverse", "ipv4", label63 + "." + label63 + "." + label63 + "." + label63.substr(0, 50)},
         "Failed to create the query packet: the name is longer than 255 bytes\n"},
    };
    for (const auto& [args, rows] : cases) {
        SCOPED_TRACE(args.back());
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(rows), std::string::npos) << r.out;
    }
}

TEST(CliE2E, UsageErrors) {
    struct Case { std::vector<std::string> args; std::string named; };
    const Case cases[] = {
        {{}, "NAME"},
        {{"--bogus", "x"}, "'--bogus'"},
        {{"-s"}, "'-s'"},
        {{"-s", "1.2.3", "x"}, "'1.2.3'"},
        {{"-s", "::1%", "x"}, "'::1%'"},
        {{"-s", "fe80::1%no-such-interface", "x"}, "'fe80::1%no-such-interface'"},
        {{"-s", "[::1]", "x"}, "'[::1]'"},
        {{"-t", "100", "x"}, "'100'"},
        {{"--timeout=-1", "x"}, "'-1'"},
        {{"--reverse", "ipv5", "x"}, "'ipv5'"},
        {{"x", "NOSUCHTYPE"}, "'NOSUCHTYPE'"},
        {{"x", "65536"}, "'65536'"},
        {{"--rows=1", "x"}, "'--rows=1'"},
        {{"-s", "127.0.0.77", ""}, "NAME"},
        {{"-p", "0", "x"}, "'0'"},
        {{"--port=65536", "x"}, "'65536'"},
        {{"-x", "192.0.2", "x"}, "'192.0.2'"},
        {{"-x", "192.0.2.80", "--reverse", "ipv4"}, "-x and --reverse"},
        // No IDNA form: nothing is sent.
        {{"-s", "127.0.0.77", "caf\xc3\xa9\xe2\x98\x95.example"}, "'caf\xc3\xa9\xe2\x98\x95.example'"},
    };
    for (const Case& c : cases) {
        const CliRun r = RunCli(c.args);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(c.named), std::string::npos);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
}

TEST(CliE2E, HelpAndVersion) {
    const CliRun v = RunCli({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "vexor-query " VEXOR_VERSION "\n");
    const CliRun h = RunCli({"-h"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out.rfind("Usage: vexor-query [options] [@SERVER ...] NAME [CLASS] [TYPE ...]\n", 0), 0u);
    for (const char* option : {"\n  -c, --class CLASS ", "\n  -4, -6 ", "\n      --jsonl ", "\n      --short ",
                               "\n      --zone ", "\n  -y [ALG:]NAME:SECRET ", "\n  -k FILE ", "+norecurse", "IXFR=SERIAL"})
        EXPECT_NE(h.out.find(option), std::string::npos) << option;
}

// Ctrl-C (or SIGTERM) while waiting aborts like the Abort button: in an exchange, and in a
// comparison, whose servers are asked on threads of their own while the command waits for them.
TEST(CliE2E, InterruptAborts) {
    SilentServer silent("127.0.0.78");
    SilentServer second("127.0.0.79");
    ASSERT_TRUE(silent.Bound() && second.Bound());
    struct Case {
        std::vector<std::string> args;
        int signal;
        std::string aborted;  // what the output says
    };
    const Case cases[] = {
        {{"-t", "30", "-s", "127.0.0.78", "www.vexor.test"}, SIGINT, "\nOperation aborted\n"},
        {{"-t", "30", "-s", "127.0.0.78", "www.vexor.test", "A", "AAAA"}, SIGTERM, "\nOperation aborted\n"},
        {{"-t", "30", "--compare", "-s", "127.0.0.78", "-s", "127.0.0.79", "www.vexor.test"}, SIGINT, "aborted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2]);
        bool sent = false;
        const auto began = std::chrono::steady_clock::now();
        const CliRun r = RunCli(c.args, [&](pid_t pid, const std::string& out) {
            // A comparison writes its rows when its servers are done: its question row is the cue.
            if (!sent && out.find("Question: www.vexor.test. IN A\n") != std::string::npos) {
                sent = true;
                // Into the wait: a signal before it is seen before anything is sent.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                kill(pid, c.signal);
            }
        });
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_TRUE(sent);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.aborted), std::string::npos) << r.out;
        // Stopped then, not at the time-out of 30 s; the second type is not asked.
        EXPECT_LT(took, std::chrono::seconds(15));
        EXPECT_EQ(r.out.find("IN AAAA"), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace vexor::e2e
