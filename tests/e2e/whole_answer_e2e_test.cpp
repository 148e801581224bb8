// Answers too large for a plain UDP reply, from the fixture's nsd: the retry over TCP and EDNS.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace vexor::e2e {
namespace {

constexpr uint16_t kA = 1, kTXT = 16, kDNSKEY = 48;

struct WholeCase {
    const char* name;        // test name
    const char16_t* query;   // in large.vexor.test, served by scripts/dns-fixture
    uint16_t type;
    uint16_t ednsPayload;    // 0: a plain query
    bool truncatedOverUdp;   // the UDP reply has TC set, so TCP follows
    int answers;
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

// The report of the exchange that starts at row `from`: every row up to the next progress row,
// less the "received" row (its time differs from run to run).
std::vector<std::string> ReportFrom(const OutputLog& log, int from) {
    std::vector<std::string> out;
    const auto rows = log.Rows();
    for (size_t i = static_cast<size_t>(from) + 1; i < rows.size(); ++i) {
        if (rows[i].kind == LogProgress && Utf16ToUtf8(rows[i].text).find(" bytes received in ") != std::string::npos)
            continue;
        if (rows[i].kind == LogProgress || rows[i].kind == LogError) break;
        out.push_back(Utf16ToUtf8(rows[i].text));
    }
    return out;
}

class WholeAnswer : public ::testing::TestWithParam<WholeCase> {};

// The retry's report holds exactly what a query over TCP alone shows; an EDNS reply that fits
// its 1232 bytes comes whole over UDP, with no retry.
TEST_P(WholeAnswer, AsOverTcpAlone) {
    const WholeCase& c = GetParam();
    QueryRequest request = Request(c.query, {c.type}, {FixtureServer()});
    request.ednsPayload = c.ednsPayload;
    OutputLog retried;
    ASSERT_TRUE(RunToEnd(retried, request, 5).answered);
    request.tcpOnly = true;
    OutputLog tcp;
    ASSERT_TRUE(RunToEnd(tcp, request, 5).answered);

    const auto rows = Texts(retried);
    const int retry = IndexOf(rows, "Truncated, retrying over TCP...");
    EXPECT_EQ(retry >= 0, c.truncatedOverUdp);
    EXPECT_EQ(Count(rows, "Truncation: Yes"), c.truncatedOverUdp ? 1 : 0);
    // The whole answer: over TCP after the retry row, else the UDP reply itself.
    const std::vector<std::string> whole = ReportFrom(retried, retry >= 0 ? retry : IndexOf(rows, "Sending query"));
    const std::vector<std::string> alone = ReportFrom(tcp, IndexOf(Texts(tcp), "Sending query"));
    EXPECT_EQ(whole, alone);
    EXPECT_EQ(Count(whole, "Truncation: No"), 1);
    EXPECT_EQ(Count(whole, "\t" + std::to_string(c.answers) + " Answers"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    LargeZone, WholeAnswer,
    ::testing::Values(WholeCase{"ManyAddresses", u"a35.large.vexor.test", kA, 0, true, 35},
                      WholeCase{"ManyAddressesEdns", u"a35.large.vexor.test", kA, 1232, false, 35},
                      WholeCase{"TxtSet", u"spf.large.vexor.test", kTXT, 0, true, 14},
                      WholeCase{"TxtSetBeyondEdns", u"spf.large.vexor.test", kTXT, 1232, true, 14},
                      WholeCase{"KeySet", u"large.vexor.test", kDNSKEY, 0, true, 3},
                      WholeCase{"KeySetEdns", u"large.vexor.test", kDNSKEY, 1232, false, 3},
                      WholeCase{"LargestTcpReply", u"max.large.vexor.test", kTXT, 0, true, 240}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

// Every one of the 35 addresses is in the report, once.
TEST(WholeAnswerRecords, EveryAddressOnce) {
    OutputLog log;
    ASSERT_TRUE(RunToEnd(log, Request(u"a35.large.vexor.test", {kA}, {FixtureServer()}), 5).answered);
    const auto rows = Texts(log);
    for (int i = 1; i <= 35; ++i) {
        const std::string record = "a35.large.vexor.test<20>IN<05>A<10>3600<10>198.51.100." + std::to_string(i);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), record), 1) << record;
    }
}

// Without the retry the truncated reply is all there is.
TEST(WholeAnswerRecords, NoRetryWhenTurnedOff) {
    QueryRequest request = Request(u"a35.large.vexor.test", {kA}, {FixtureServer()});
    request.tcpRetry = false;
    OutputLog log;
    ASSERT_TRUE(RunToEnd(log, request, 5).answered);
    const auto rows = Texts(log);
    EXPECT_EQ(Count(rows, "Truncation: Yes"), 1);
    EXPECT_EQ(Count(rows, "Truncated, retrying over TCP..."), 0);
    EXPECT_EQ(Count(rows, "a35.large.vexor.test<20>"), 0);
}

// The server's OPT record is shown as its fields, and the header's EDNS flags beside the others;
// without EDNS the report is as it always was.
TEST(WholeAnswerRecords, EdnsFieldsInTheReport) {
    struct Case { uint16_t payload; bool dnssecOk; const char* optLine; };
    const Case cases[] = {
        {1232, true, "<20><05>OPT<10><10>UDP payload size: 1232, extended RCODE: 0, version: 0, DNSSEC OK: Yes"},
        {4096, false, "<20><05>OPT<10><10>UDP payload size: 1232, extended RCODE: 0, version: 0, DNSSEC OK: No"},
        {0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        QueryRequest request = Request(u"large.vexor.test", {kDNSKEY}, {FixtureServer()});
        request.ednsPayload = c.payload;
        request.dnssecOk = c.dnssecOk;
        OutputLog log;
        ASSERT_TRUE(RunToEnd(log, request, 5).answered);
        const auto rows = Texts(log);
        // The query itself carries the OPT record: 11 bytes more.
        EXPECT_EQ(Count(rows, c.payload != 0 ? "Sending query to 127.0.0.77 (45 bytes)..."
                                             : "Sending query to 127.0.0.77 (34 bytes)..."), 1);
        EXPECT_EQ(Count(rows, "Authenticated Data: No"), c.payload != 0 ? 1 : 0);
        EXPECT_EQ(Count(rows, "Checking Disabled: No"), c.payload != 0 ? 1 : 0);
        EXPECT_EQ(Count(rows, "<20><05>OPT<10><10>"), c.payload != 0 ? 1 : 0);
        if (c.optLine != nullptr) {
            EXPECT_EQ(Count(rows, c.optLine), 1);
        }
    }
}

}  // namespace
}  // namespace vexor::e2e
