// vexor-query --validate against the signed hierarchy of scripts/dnssec-dns-fixture (nsd on
// 127.0.0.80-84, keys made and zones signed at its start, a resolver that does not validate on
// 127.0.0.85): every verdict through the resolver and through --trace, and the same verdicts as
// delv's given the same anchor and asking only the fixture's resolver.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"

namespace vexor::e2e {
namespace {

const std::string kRunDir = VEXOR_DNSSEC_FIXTURE_DIR;
const std::string kAnchor = kRunDir + "/root.key";
const std::string kHints = kRunDir + "/root.hints";
const std::string kResolver = "127.0.0.85";

// The last DNSSEC row of a run's output.
std::string VerdictRow(const std::string& out) {
    const size_t at = out.rfind("DNSSEC: ");
    if (at == std::string::npos) return "";
    return out.substr(at, out.find('\n', at) - at);
}

struct VerdictCase {
    const char* name;
    const char* type;
    const char* row;
    const char* delv;  // what delv's first line says of the same answer
};

const VerdictCase kCases[] = {
    {"www.deep.example.test", "A", "DNSSEC: Secure", "; fully validated"},
    {"www.example.test", "A", "DNSSEC: Secure", "; fully validated"},
    {"a.wild.deep.example.test", "A", "DNSSEC: Secure", "; fully validated"},                 // a wildcard's expansion
    {"nothere.deep.example.test", "A", "DNSSEC: Secure", "; negative response, fully validated"},  // NSEC3 NXDOMAIN
    {"www.deep.example.test", "AAAA", "DNSSEC: Secure", "; negative response, fully validated"},   // NSEC3 NODATA
    {"nothere.test", "A", "DNSSEC: Secure", "; negative response, fully validated"},              // NSEC NXDOMAIN
    {"www.unsigned.test", "A", "DNSSEC: Insecure (no DS for unsigned.test.)", "; unsigned answer"},
    {"www.optout.example.test", "A", "DNSSEC: Insecure (no DS for optout.example.test.)", "; unsigned answer"},
    {"www.broken.test", "A", "DNSSEC: Bogus (RRSIG for www.broken.test. A does not verify)", ";; resolution failed"},
    {"www.expired.test", "A", "DNSSEC: Bogus (RRSIG for www.expired.test. A expired 2026-01-01T00:00:00Z)",
     ";; resolution failed"},
    {"www.badds.test", "A", "DNSSEC: Bogus (no DS for badds.test. matches a DNSKEY)", ";; resolution failed"},
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name << " " << c.type; }

int ExpectedStatus(const VerdictCase& c) {
    const std::string row = c.row;
    return row.find("Bogus") != std::string::npos || row.find("Indeterminate") != std::string::npos ? 1 : 0;
}

class DnssecVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(DnssecVerdicts, ThroughTheResolver) {
    const VerdictCase& c = GetParam();
    const CliRun run = RunCli({"@" + kResolver, "--validate", "--trust-anchor", kAnchor, c.name, c.type});
    EXPECT_EQ(VerdictRow(run.out), c.row) << run.out << run.err;
    EXPECT_EQ(run.status, ExpectedStatus(c));
    // The row ends the answer's report.
    EXPECT_EQ(run.out.find('\n', run.out.rfind("DNSSEC: ")), run.out.size() - 1) << run.out;
}

TEST_P(DnssecVerdicts, ThroughTheTrace) {
    const VerdictCase& c = GetParam();
    const CliRun run = RunCli({"--trace", "--root-hints", kHints, "--validate", "--trust-anchor", kAnchor, c.name, c.type});
    EXPECT_EQ(VerdictRow(run.out), c.row) << run.out << run.err;
    EXPECT_EQ(run.status, ExpectedStatus(c));
}

// delv given the same anchor, asking only the fixture's resolver, reaches the same verdict.
TEST_P(DnssecVerdicts, AsDelvSeesIt) {
    const VerdictCase& c = GetParam();
    const CliRun run = RunProgram({"delv", "@" + kResolver, "-a", kRunDir + "/delv.conf", "+root=.", c.name, c.type});
    const std::string all = run.out + run.err;
    EXPECT_NE(all.find(c.delv), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Fixture, DnssecVerdicts, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = std::string(info.param.name) + "_" + info.param.type;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(DnssecE2e, JsonCarriesTheVerdictAndTheChain) {
    const CliRun run = RunCli({"@" + kResolver, "--json", "--validate", "--trust-anchor", kAnchor, "www.deep.example.test"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(doc.is_array() && doc.size() == 1) << run.out;
    const nlohmann::json& dnssec = doc[0]["dnssec"];
    EXPECT_EQ(dnssec["status"], "secure");
    EXPECT_EQ(dnssec["reason"], "");
    std::vector<std::string> zones;
    for (const auto& zone : dnssec["chain"]) {
        zones.push_back(zone["zone"]);
        EXPECT_EQ(zone["status"], "secure");
        // A key-signing and a zone-signing key each, as presentation text.
        std::vector<std::string> flags;
        for (const auto& key : zone["dnskey"]) {
            const std::string text = key;
            const size_t at = text.find(" IN DNSKEY ");
            ASSERT_NE(at, std::string::npos) << text;
            flags.push_back(text.substr(at + 11, 3));
        }
        std::sort(flags.begin(), flags.end());
        EXPECT_EQ(flags, (std::vector<std::string>{"256", "257"}));
        // The anchor is a key: the root has no DS; every zone below has its parent's.
        EXPECT_EQ(zone["ds"].empty(), zone["zone"] == ".");
    }
    EXPECT_EQ(zones, (std::vector<std::string>{".", "test.", "example.test.", "deep.example.test."}));
    // The message went as a validating stub's: DO and CD set.
    EXPECT_EQ(doc[0]["CD"], true);
    EXPECT_EQ(doc[0]["EDNS0"]["FLAGS"], nlohmann::json::array({"DO"}));
}

// A trace's one document gains the verdict too.
TEST(DnssecE2e, TraceJsonCarriesTheVerdict) {
    const CliRun run = RunCli({"--trace", "--root-hints", kHints, "--json", "--validate", "--trust-anchor", kAnchor,
                               "www.expired.test"});
    EXPECT_EQ(run.status, 1) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << run.out;
    EXPECT_EQ(doc["question"]["NAME"], "www.expired.test.");
    EXPECT_EQ(doc["dnssec"]["status"], "bogus");
    EXPECT_EQ(doc["dnssec"]["reason"], "RRSIG for www.expired.test. A expired 2026-01-01T00:00:00Z");
    const nlohmann::json& last = doc["dnssec"]["chain"].back();
    EXPECT_EQ(last["zone"], "expired.test.");
    EXPECT_EQ(last["status"], "secure");  // its keys hold; the answer's signature does not
    bool answerSignature = false;
    for (const auto& sig : last["rrsig"]) {
        if (sig["set"] != "www.expired.test. A") continue;
        answerSignature = true;
        EXPECT_EQ(sig["status"], "bogus");
        EXPECT_EQ(sig["reason"], "expired 2026-01-01T00:00:00Z");
    }
    EXPECT_TRUE(answerSignature);
}

TEST(DnssecE2e, AnchorFormsTimesAndUnusableAnchors) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* rowPrefix;
        int status;
    };
    const Case cases[] = {
        {"anchor as DS", {"--trust-anchor", kRunDir + "/root.ds"}, "DNSSEC: Secure", 0},
        {"+validate", {"+validate", "--trust-anchor", kAnchor}, "DNSSEC: Secure", 0},
        {"checked in 2030: every signature expired", {"--now", "2030-01-01T00:00:00Z", "--trust-anchor", kAnchor},
         "DNSSEC: Bogus (RRSIG for . DNSKEY expired ", 1},
        {"checked in 2025, packed form", {"--now", "20250101000000", "--trust-anchor", kAnchor},
         "DNSSEC: Bogus (RRSIG for . DNSKEY not valid before ", 1},
        {"another zone's key", {"--trust-anchor", std::string(VEXOR_TEST_DATA_DIR) + "/dnssec/root.zone"},
         "DNSSEC: Indeterminate (no trust anchor: it holds no DS or DNSKEY record)", 1},
        {"no such file", {"--trust-anchor", kRunDir + "/missing.key"},
         "DNSSEC: Indeterminate (no trust anchor: No such file or directory)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"@" + kResolver};
        if (c.args[0] != "+validate") args.push_back("--validate");
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("www.deep.example.test");
        const CliRun run = RunCli(args);
        EXPECT_EQ(VerdictRow(run.out).rfind(c.rowPrefix, 0), 0u) << run.out << run.err;
        EXPECT_EQ(run.status, c.status);
    }
}

}  // namespace
}  // namespace vexor::e2e
