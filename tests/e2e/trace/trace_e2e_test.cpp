// vexor-query --trace against the delegation hierarchy of scripts/trace-dns-fixture: nsd servers
// for the root, test., example.test., glueless.test. and deep.example.test., and a lame root
// server, on 127.0.0.61-66. Never the real root: every run names the fixture's hints file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_run.h"

namespace vexor::e2e {
namespace {

const std::string kHints = std::string(VEXOR_TRACE_DATA_DIR) + "/root.hints";

std::vector<std::string> StepRows(const std::string& out) {
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        if (line.find("Step ") != std::string::npos) rows.push_back(line.substr(0, line.find(" over ")) +
                                                                   line.substr(line.find(" ms: ") + 3));
        start = end + 1;
    }
    return rows;
}

nlohmann::json TraceJson(std::vector<std::string> args, int expectedStatus = 0) {
    args.insert(args.begin(), {"--trace", "--json", "--root-hints", kHints});
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, expectedStatus) << run.err;
    return nlohmann::json::parse(run.out, nullptr, false);
}

std::vector<std::string> Kinds(const nlohmann::json& doc) {
    std::vector<std::string> kinds;
    for (const auto& step : doc["steps"]) kinds.push_back(step["kind"].get<std::string>());
    return kinds;
}

TEST(TraceE2e, ThreeDelegationsDownPastALameRootServer) {
    const CliRun run = RunCli({"--trace", "--root-hints", kHints, "www.deep.example.test"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(StepRows(run.out), (std::vector<std::string>{
        "Step 1: zone ., server a.root.lab. (127.0.0.63): no answer (REFUSED), asking the next server",
        "Step 2: zone ., server b.root.lab. (127.0.0.61): referral to test. (ns.nic.test.)",
        "Step 3: zone test., server ns.nic.test. (127.0.0.62): referral to example.test. (ns1.example.test.)",
        "Step 4: zone example.test., server ns1.example.test. (127.0.0.64): referral to deep.example.test. "
        "(ns1.deep.example.test.)",
        "Step 5: zone deep.example.test., server ns1.deep.example.test. (127.0.0.66): answer"}));
    // Each step's report as a query's, then the summary.
    EXPECT_NE(run.out.find("www.deep.example.test IN A         3600      192.0.2.3"), std::string::npos);
    EXPECT_NE(run.out.find("Trace of www.deep.example.test A: . -> test. -> example.test. -> deep.example.test.; "
                           "5 questions in "),
              std::string::npos);
    EXPECT_NE(run.out.find("Did not answer: a.root.lab. (127.0.0.63): REFUSED"), std::string::npos);
}

TEST(TraceE2e, JsonIsOneDocumentOfStepsAndTheAnswer) {
    for (const char* transport : {"udp", "tcp"}) {
        SCOPED_TRACE(transport);
        std::vector<std::string> args{"www.deep.example.test"};
        if (std::string(transport) == "tcp") args.insert(args.begin(), "--tcp");
        const nlohmann::json doc = TraceJson(args);
        ASSERT_TRUE(doc.is_object());
        EXPECT_EQ(doc["question"]["NAME"], "www.deep.example.test.");
        EXPECT_EQ(doc["question"]["TYPEname"], "A");
        EXPECT_EQ(Kinds(doc), (std::vector<std::string>{"no answer", "referral", "referral", "referral", "answer"}));
        const auto& steps = doc["steps"];
        EXPECT_EQ(steps[1]["server"], "127.0.0.61");
        EXPECT_EQ(steps[1]["serverName"], "b.root.lab.");
        EXPECT_EQ(steps[2]["referral"]["zone"], "example.test.");
        EXPECT_EQ(steps[2]["referral"]["servers"], nlohmann::json::array({"ns1.example.test."}));
        for (const auto& step : steps) {
            EXPECT_EQ(step["transport"], transport);
            EXPECT_TRUE(step["milliseconds"].is_number());
            // Asked without recursion (the reply copies RD), with EDNS (the reply's OPT record).
            EXPECT_EQ(step["message"]["RD"], false);
            EXPECT_TRUE(step["message"].contains("EDNS0")) << step["message"].dump();
        }
        EXPECT_EQ(steps[0]["problem"], "REFUSED");
        EXPECT_EQ(doc["answer"]["answerRRs"][0]["rdataA"], "192.0.2.3");
        EXPECT_EQ(doc["zones"], nlohmann::json::array({".", "test.", "example.test.", "deep.example.test."}));
        EXPECT_EQ(doc["notAnswering"], nlohmann::json::array({"a.root.lab. (127.0.0.63): REFUSED"}));
    }
}

TEST(TraceE2e, AliasIntoAZoneWhoseServerCameWithoutGlue) {
    const nlohmann::json doc = TraceJson({"+trace", "alias.example.test"});
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["answer"]["answerRRs"][0]["NAME"], "www.glueless.test");
    EXPECT_EQ(doc["answer"]["answerRRs"][0]["rdataA"], "192.0.2.2");
    bool resolved = false, askedGlueless = false;
    for (const auto& step : doc["steps"]) {
        if (step.value("resolving", "") == "ns.hosting.example.test." && step["kind"] == "answer") resolved = true;
        if (step["zone"] == "glueless.test." && step["server"] == "127.0.0.65") askedGlueless = resolved;
    }
    EXPECT_TRUE(resolved);
    EXPECT_TRUE(askedGlueless);
    EXPECT_EQ(doc["zones"].back(), "glueless.test.");
    // The lame root server is asked once; later walks ask the other root server first.
    EXPECT_EQ(doc["notAnswering"].size(), 1u);
}

TEST(TraceE2e, TruncatedAnswerIsAskedAgainOverTcp) {
    const nlohmann::json doc = TraceJson({"big.example.test", "TXT"});
    ASSERT_TRUE(doc.is_object());
    const auto& last = doc["steps"].back();
    EXPECT_EQ(last["kind"], "answer");
    EXPECT_EQ(last["transport"], "tcp");
    EXPECT_EQ(last["message"]["TC"], false);
    EXPECT_EQ(doc["answer"]["answerRRs"].size(), 30u);
    EXPECT_EQ(doc["steps"][1]["transport"], "udp");
}

TEST(TraceE2e, NoSuchNameIsAnAnswer) {
    const nlohmann::json doc = TraceJson({"nothing.example.test", "AAAA"});
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(Kinds(doc).back(), "answer");
    EXPECT_EQ(doc["answer"]["RCODEname"], "NXDOMAIN");
}

TEST(TraceE2e, ARootServerThatRefusesTheDatagramIsPassedOver) {
    const CliRun run = RunCli({"--trace", "--root-hints", std::string(VEXOR_TRACE_DATA_DIR) + "/silent-first.hints",
                               "www.example.test"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Step 1: zone ., server c.root.lab. (127.0.0.67) over UDP"), std::string::npos);
    EXPECT_NE(run.out.find("Did not answer: c.root.lab. (127.0.0.67): no reply: Connection refused"), std::string::npos);
    EXPECT_NE(run.out.find("192.0.2.1"), std::string::npos);
}

TEST(TraceE2e, HintsFileThatCannotBeUsedSaysWhy) {
    const CliRun missing = RunCli({"--trace", "--root-hints", "/nonexistent/root.hints", "www.example.test"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("Cannot use the root hints file /nonexistent/root.hints: No such file or directory"),
              std::string::npos);
    // Forms a trace does not take are usage errors, not something else done silently.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--trace", "--json", "www.example.test", "A", "AAAA"},
          {"--trace", "--compare", "www.example.test"}, {"--trace", "--repeat", "3", "www.example.test"},
          {"--trace", "--short", "www.example.test"}, {"--root-hints", kHints, "www.example.test"}}) {
        const CliRun usage = RunCli(args);
        EXPECT_EQ(usage.status, 2) << args[1];
        EXPECT_EQ(usage.out, "") << args[1];
    }
}

}  // namespace
}  // namespace vexor::e2e
