// Zone transfers (AXFR, IXFR) and transaction signatures with vexor-query against the fixture's
// nsd (scripts/dns-fixture): vexor.test and ixfr.test go to anyone on loopback, tsig.test (2005
// records, several messages) only with the key xfr-key.vexor.test, large.vexor.test to nobody.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"

namespace vexor::e2e {
namespace {

constexpr char kKeyName[] = "xfr-key.vexor.test";
constexpr char kSecret[] = "dmV4b3ItdGVzdC10cmFuc2Zlci1rZXktMjAyNi0xMi0xNg==";

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A file of the test's own, removed when the test ends.
class TempFile {
public:
    explicit TempFile(const std::string& text) {
        char name[] = "/tmp/vexor-xfr-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = write(fd, text.data(), text.size());
            close(fd);
        }
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A zone file as the server's checker loads it and writes it back: its records in the server's
// own order and form, whatever the order and spelling of the file. Empty when it does not load
// (`problem` then holds what the checker said).
std::string CheckedZone(const std::string& zone, const std::string& file, std::string& problem) {
    TempFile out("");
    // The names are the tests' own: nothing from outside reaches the command.
    const std::string command = "nsd-checkzone -p " + zone + " " + file + " > " + out.Path() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out.Path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (status != 0) {
        problem = text;
        return {};
    }
    return text;
}

// The whole zone, every message reported, then the summary; --zone gives a zone file that the
// server's own checker loads, with the same records as the zone file it serves.
TEST(ZoneTransfer, AxfrReportsAndLoadsBack) {
    const CliRun r = RunCli({"-s", "127.0.0.77", "vexor.test", "AXFR"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Resolving vexor.test...\nQuestion: vexor.test. IN AXFR\nSending query to 127.0.0.77 ", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("\nAnswer Records: 73\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nTransfer of 73 records in 1 message, "), std::string::npos) << r.out;

    const CliRun zone = RunCli({"--zone", "vexor.test", "AXFR", "@127.0.0.77"});
    EXPECT_EQ(zone.status, 0) << zone.err;
    EXPECT_EQ(zone.err, "");
    EXPECT_EQ(Count(zone.out, "\n"), 72u);  // the closing SOA is left out
    TempFile file(zone.out);
    std::string problem;
    const std::string loaded = CheckedZone("vexor.test", file.Path(), problem);
    ASSERT_FALSE(loaded.empty()) << problem << zone.out;
    const std::string served = CheckedZone("vexor.test", VEXOR_TEST_DATA_DIR "/vexor.test.zone", problem);
    ASSERT_FALSE(served.empty()) << problem;
    EXPECT_EQ(loaded, served);
}

TEST(ZoneTransfer, RefusedIsOneErrorRowAndExitOne) {
    const CliRun r = RunCli({"-s", "127.0.0.77", "large.vexor.test", "AXFR"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Count(r.out, "The server refused the zone transfer (REFUSED)\n"), 1u) << r.out;
    EXPECT_EQ(r.out.find("Transfer of "), std::string::npos);
    const CliRun zone = RunCli({"--zone", "-s", "127.0.0.77", "large.vexor.test", "AXFR"});
    EXPECT_EQ(zone.status, 1);
    EXPECT_EQ(zone.out, "");
    EXPECT_EQ(zone.err, "The server refused the zone transfer (REFUSED)\n");
}

// ixfr.test has one change, serial 1 to 2: the changes since 1, nothing since 2, and an older
// serial than the server's history gets the whole zone in the AXFR form.
TEST(ZoneTransfer, Ixfr) {
    const CliRun changes = RunCli({"-s", "127.0.0.77", "ixfr.test", "IXFR=1"});
    EXPECT_EQ(changes.status, 0) << changes.err;
    EXPECT_NE(changes.out.find("\nQuestion: ixfr.test. IN IXFR\n"), std::string::npos);
    EXPECT_NE(changes.out.find("\nTransfer of 8 records in 1 message, "), std::string::npos) << changes.out;
    EXPECT_EQ(changes.out.find("whole zone"), std::string::npos);
    const CliRun shortForm = RunCli({"--short", "-s", "127.0.0.77", "ixfr.test", "-t", "IXFR=1"});
    EXPECT_EQ(shortForm.out,
              "ns1.vexor.test. hostmaster.vexor.test. 2 7200 900 1209600 300\n"
              "ns1.vexor.test. hostmaster.vexor.test. 1 7200 900 1209600 300\n"
              "192.0.2.100\n192.0.2.101\n"
              "ns1.vexor.test. hostmaster.vexor.test. 2 7200 900 1209600 300\n"
              "192.0.2.103\n192.0.2.102\n"
              "ns1.vexor.test. hostmaster.vexor.test. 2 7200 900 1209600 300\n");

    const CliRun current = RunCli({"-s", "127.0.0.77", "ixfr.test", "ixfr=2"});
    EXPECT_EQ(current.status, 0);
    EXPECT_NE(current.out.find("\nThe zone has not changed: its serial is 2\nTransfer of 1 record in 1 message, "),
              std::string::npos)
        << current.out;

    const CliRun whole = RunCli({"-s", "127.0.0.77", "ixfr.test", "IXFR=0"});
    EXPECT_EQ(whole.status, 0);
    EXPECT_NE(whole.out.find("\nThe server sent the whole zone instead of its changes\nTransfer of 5 records in 1 "
                             "message, "),
              std::string::npos)
        << whole.out;
}

// tsig.test: refused without the key; with it (-y or a key file) the request is signed and each
// of the answer's messages is checked; a wrong secret is refused by the server and the transfer
// fails.
TEST(ZoneTransfer, TsigSignedTransfer) {
    const CliRun unsigned_ = RunCli({"-s", "127.0.0.77", "tsig.test", "AXFR"});
    EXPECT_EQ(unsigned_.status, 1);
    EXPECT_NE(unsigned_.out.find("The server refused the zone transfer"), std::string::npos) << unsigned_.out;

    TempFile keyFile(std::string("# made for the test\nkey \"") + kKeyName + "\" {\n\talgorithm hmac-sha256;\n\tsecret \"" +
                     kSecret + "\";\n};\n");
    const std::vector<std::vector<std::string>> keys = {
        {"-y", std::string("hmac-sha256:") + kKeyName + ":" + kSecret},
        {"-y", std::string(kKeyName) + ":" + kSecret},
        {"-k", keyFile.Path()},
    };
    for (const auto& key : keys) {
        std::vector<std::string> args = key;
        for (const char* a : {"-s", "127.0.0.77", "tsig.test", "AXFR"}) args.push_back(a);
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.status, 0) << key[1] << r.err;
        const size_t messages = Count(r.out, " bytes received in ");
        EXPECT_GT(messages, 1u);
        EXPECT_NE(r.out.find("\nTransfer of 2006 records in " + std::to_string(messages) + " messages, "),
                  std::string::npos)
            << key[1];
        EXPECT_EQ(r.out.find("TSIG signature"), std::string::npos);
    }
    const CliRun zone = RunCli({"--zone", "-k", keyFile.Path(), "-s", "127.0.0.77", "tsig.test", "AXFR"});
    EXPECT_EQ(Count(zone.out, "\n"), 2005u);
    EXPECT_EQ(zone.out.find("TSIG"), std::string::npos);

    const CliRun wrong = RunCli({"-y", std::string(kKeyName) + ":AAAA" + std::string(kSecret + 4), "-s",
                                 "127.0.0.77", "tsig.test", "AXFR"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.out.find("\nThe server refused the TSIG signature (BADSIG)\n"), std::string::npos) << wrong.out;
    EXPECT_EQ(wrong.out.find("Transfer of "), std::string::npos);

    // A plain query is signed and its reply checked the same way.
    const CliRun query = RunCli({"-y", std::string(kKeyName) + ":" + kSecret, "--short", "-s", "127.0.0.77",
                                 "www.tsig.test"});
    EXPECT_EQ(query.status, 0) << query.err;
    EXPECT_EQ(query.out, "192.0.2.90\n");
}

// --json: one array for the run, one object per message of the transfer.
TEST(ZoneTransfer, JsonHasEveryMessage) {
    const CliRun r = RunCli({"--json", "-y", std::string(kKeyName) + ":" + kSecret, "-s", "127.0.0.77", "tsig.test",
                             "AXFR"});
    EXPECT_EQ(r.status, 0);
    const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(doc.is_array()) << r.out;
    ASSERT_GT(doc.size(), 1u);
    size_t records = 0;
    for (const nlohmann::json& message : doc) {
        EXPECT_EQ(message["transport"], "tcp");
        records += message["answerRRs"].size();
    }
    EXPECT_EQ(records, 2006u);
    EXPECT_NE(r.err.find("Transfer of 2006 records in " + std::to_string(doc.size()) + " messages"), std::string::npos);
}

}  // namespace
}  // namespace vexor::e2e
