// vexor-query --compare against the fixture's server, a silent one, one whose answer differs and
// a refused port.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_run.h"
#include "query_scripted_server.h"

namespace vexor::e2e {
namespace {

using vexor::testing::ScriptedServer;

// Port 53 on addresses of their own, as the fixture's servers are (-p is one port for all).
constexpr const char* kSilentAddress = "127.0.0.76";
// The JSON test's own silent server: ctest runs the tests of this file side by side, and two
// servers bound to one address and port would share its datagrams.
constexpr const char* kJsonSilentAddress = "127.0.0.74";
constexpr const char* kOtherAnswerAddress = "127.0.0.75";
constexpr const char* kRefusedAddress = "127.0.0.79";  // nothing listens there

bool HasLine(const std::string& text, const std::string& line) {
    return text.find("\n" + line + "\n") != std::string::npos;
}

// Every server's report in the order given, then the table: how each ended, its time, its group;
// then each group's records, as the answers differ.
TEST(CliCompareE2E, ReportsThenTableThenDifferingGroups) {
    ScriptedServer silent({.reply = false}, kSilentAddress, 53);
    ScriptedServer other({.size = 60}, kOtherAnswerAddress, 53);
    ASSERT_TRUE(silent.Ok() && other.Ok());
    const CliRun r = RunCli({"--compare", "-t", "1", "@127.0.0.77", "@127.0.0.76", "@127.0.0.75", "@127.0.0.79",
                             "www.vexor.test"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string& out = r.out;
    const size_t first = out.find("Sending query to 127.0.0.77 ");
    const size_t second = out.find("Sending query to 127.0.0.76 ");
    const size_t third = out.find("Sending query to 127.0.0.75 ");
    const size_t fourth = out.find("Sending query to 127.0.0.79 ");
    const size_t table = out.find("Comparison of www.vexor.test IN A: 2 of 4 servers answered, 2 different answers");
    ASSERT_NE(table, std::string::npos) << out;
    EXPECT_TRUE(first < second && second < third && third < fourth && fourth < table) << out;
    EXPECT_LT(out.find("DNS request timed-out"), third) << out;  // the silent server's, in its place
    EXPECT_LT(out.find("Failed to receive the answer: Connection refused"), table) << out;

    const std::string rows = out.substr(table);
    EXPECT_TRUE(HasLine(rows, "Server                        Transport Status    Code      ms        Group Why")) << rows;
    EXPECT_NE(rows.find("\n127.0.0.77                    UDP       answered  NOERROR   "), std::string::npos) << rows;
    EXPECT_NE(rows.find("\n127.0.0.76                    UDP       timed out"), std::string::npos) << rows;
    EXPECT_TRUE(HasLine(rows, "127.0.0.79                    UDP       failed                              "
                              "Failed to receive the answer: Connection refused")) << rows;
    EXPECT_TRUE(HasLine(rows, "Group 1: 127.0.0.77")) << rows;
    EXPECT_TRUE(HasLine(rows, "www.vexor.test      IN   A         3600      192.0.2.80")) << rows;
    EXPECT_TRUE(HasLine(rows, "Group 2: 127.0.0.75")) << rows;
    EXPECT_NE(rows.find("\nwww.vexor.test      IN   NULL      60        "), std::string::npos) << rows;
}

// --json with --repeat: one document per type, all in one array; each server's samples, median,
// records and group; the groups partition the servers that answered.
TEST(CliCompareE2E, JsonIsOneDocumentPerTypeInOneArray) {
    ScriptedServer silent({.reply = false}, kJsonSilentAddress, 53);
    ASSERT_TRUE(silent.Ok());
    const CliRun r = RunCli({"--json", "--repeat", "3", "-t", "1", "-s", "127.0.0.77", "-s", kJsonSilentAddress,
                             "www.vexor.test", "A", "TXT"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto docs = nlohmann::json::parse(r.out);
    ASSERT_TRUE(docs.is_array());
    ASSERT_EQ(docs.size(), 2u) << r.out;
    EXPECT_EQ(docs[0]["question"]["QNAME"], "www.vexor.test");
    EXPECT_EQ(docs[0]["question"]["QTYPEname"], "A");
    EXPECT_EQ(docs[1]["question"]["QTYPE"], 16);
    for (const auto& doc : docs) {
        const auto& answered = doc["servers"][0];
        EXPECT_EQ(answered["server"], "127.0.0.77");
        EXPECT_EQ(answered["port"], 53);
        EXPECT_EQ(answered["transport"], "udp");
        EXPECT_EQ(answered["status"], "answered");
        EXPECT_EQ(answered["RCODEname"], "NOERROR");
        EXPECT_EQ(answered["samples"].size(), 3u);
        EXPECT_TRUE(answered["milliseconds"].is_number());
        EXPECT_EQ(answered["group"], 0);
        const auto& silentOne = doc["servers"][1];
        EXPECT_EQ(silentOne["status"], "timeout");
        EXPECT_FALSE(silentOne.contains("group"));
        ASSERT_EQ(doc["groups"].size(), 1u);
        EXPECT_EQ(doc["groups"][0]["servers"], nlohmann::json::array({"127.0.0.77"}));
        EXPECT_EQ(doc["groups"][0]["answerRRs"], answered["answerRRs"]);
    }
    EXPECT_EQ(docs[0]["servers"][0]["answerRRs"][0]["rdataA"], "192.0.2.80");
    EXPECT_EQ(silent.Queries(), 6);  // asked three times per type, each within its own time-out
}

TEST(CliCompareE2E, UsageErrors) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--repeat", "0", "x"},
                                                 std::vector<std::string>{"--repeat", "101", "x"},
                                                 std::vector<std::string>{"--compare", "--short", "x"}}) {
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
    }
}

}  // namespace
}  // namespace vexor::e2e
