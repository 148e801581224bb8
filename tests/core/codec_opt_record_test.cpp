/*
 * Checks both directions of the EDNS OPT record: AppendOptRecord adding one to a query, and
 * ReportResponse and FindOptRecord reading one from a reply. An OPT record reuses the ordinary
 * record fields, with the payload size in the class and the extended response code, version and DO
 * flag in the TTL, so the tests spell those bytes out. The report tests send one built reply
 * through ReportResponse into an OutputLog and compare every row, so a change to the report's
 * wording or row order has to be made here as well.
 */
#include <gtest/gtest.h>

#include "present/opt_record_report.h"
#include "wire/opt_record_writer.h"
#include "wire/query_builder.h"
#include "present/response_report.h"
#include "codec_test_support.h"
#include "output/format.h"

namespace vexor {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::ExpectRows;
using testing::Name;
using testing::Row;
using testing::U16;

// The question for the name a, type 1 and class 1, in the form BuildQuery is expected to write it.
const Bytes kQuestion = {1, 'a', 0, 0, 1, 0, 1};

// The record goes last and is counted in ARCOUNT; payload size and DO as asked, version 0.
TEST(AppendOptRecord, Layout) {
    // The four TTL bytes are the extended response code, the version and two flag bytes. DO is the
    // top bit of the third, hence 0x80.
    struct Case { uint16_t payload; bool dnssecOk; Bytes ttl; };
    const Case cases[] = {
        {1232, false, {0, 0, 0x00, 0x00}},
        {1232, true, {0, 0, 0x80, 0x00}},
        {512, false, {0, 0, 0x00, 0x00}},
        {65535, true, {0, 0, 0x80, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        auto msg = BuildQuery(u"a", std::vector<uint16_t>{1}, true, 0x1234);
        ASSERT_TRUE(msg);
        ASSERT_TRUE(AppendOptRecord(*msg, c.payload, c.dnssecOk));
        // Comparing the whole message also shows that the ID, the flags, the other counts and the
        // question stay untouched; only ARCOUNT goes from 0 to 1 and 11 bytes follow.
        EXPECT_EQ(*msg, Cat({{0x12, 0x34, 0x01, 0x00}, U16(1), U16(0), U16(0), U16(1), kQuestion,
                             {0}, U16(41), U16(c.payload), c.ttl, U16(0)}));
    }
}

// The additional count grows from what it was; a full count or a message without a whole header
// is left as it is.
TEST(AppendOptRecord, CountsAndRefusals) {
    // The header counts one additional record though none follows: the new count comes from the
    // header field, bytes 10 and 11, not from counting records.
    Bytes withOne = Cat({{0, 1, 0, 0}, U16(0), U16(0), U16(0), U16(1)});
    ASSERT_TRUE(AppendOptRecord(withOne, 1232, false));
    EXPECT_EQ(withOne[10], 0);
    EXPECT_EQ(withOne[11], 2);

    // One more than 0xFFFF would wrap the 16-bit count to 0. The comparison with the earlier copy
    // shows that a refusal neither changes the count nor leaves appended bytes behind.
    Bytes full = Cat({{0, 1, 0, 0}, U16(0), U16(0), U16(0), U16(0xFFFF)});
    const Bytes fullBefore = full;
    EXPECT_FALSE(AppendOptRecord(full, 1232, false));
    EXPECT_EQ(full, fullBefore);

    // At 11 bytes the low byte of ARCOUNT, at index 11, does not exist, so there is no count to
    // raise.
    Bytes shortHeader(11, 0);
    EXPECT_FALSE(AppendOptRecord(shortHeader, 1232, false));
    EXPECT_EQ(shortHeader.size(), 11u);
}

// ---- the OPT record in a reply's report

// A reply to "a" A with one OPT record (payload 1232) in the additional section.
Bytes ReplyWithOpt(uint8_t codes, uint8_t extendedRcode, uint8_t version, uint8_t flagsHigh, const Bytes& options) {
    // The byte 0x84 sets QR and AA, which is why every expected report says the answer is
    // authoritative. RDLENGTH is always right here; broken cases damage the options inside the
    // data instead.
    return Cat({{0x12, 0x34, 0x84, codes}, U16(1), U16(0), U16(0), U16(1), Name("a"), U16(1), U16(1),
                {0}, U16(41), U16(1232), {extendedRcode, version, flagsHigh, 0}, U16(options.size()), options});
}

// The length written always matches the data, so a case that needs a false length joins the raw
// fields by hand.
Bytes Option(uint16_t code, const Bytes& data) { return Cat({U16(code), U16(data.size()), data}); }
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

struct OptCase {
    const char* name;
    uint8_t codes;  // header byte 3: RA, Z, AD, CD, RCODE
    uint8_t extendedRcode;
    uint8_t flagsHigh;
    Bytes options;
    std::u16string rcodeLine;
    bool ad, cd;
    std::vector<std::u16string> optLines;  // the pseudo-record's line and its option lines
};

// gtest finds this overload by argument lookup and prints the case's name instead of dumping the
// struct's bytes.
void PrintTo(const OptCase& c, std::ostream* os) { *os << c.name; }

class OptReport : public ::testing::TestWithParam<OptCase> {};

// The header shows AD and CD, the response code takes the OPT record's upper bits, and the record
// reads as its fields and options.
TEST_P(OptReport, Rows) {
    const OptCase& c = GetParam();
    const Bytes reply = ReplyWithOpt(c.codes, c.extendedRcode, 0, c.flagsHigh, c.options);
    OutputLog log;
    ReportResponse(log, reply.data(), reply.size());
    auto yesNo = [](bool b) { return std::u16string(b ? u"Yes" : u"No"); };
    // These rows are the same for each case apart from the response code and three flags. The
    // counts come from the header that ReplyWithOpt writes: one question and one additional
    // record.
    std::vector<Row> expected = {
        {LogBlank, 0, u""},
        {LogData, 0, c.rcodeLine},
        {LogHeading, 0, u"The Response Contains:"},
        {LogData, 0, u"Authoritative Answer: Yes"},
        {LogData, 0, u"Recursion Available: " + yesNo(c.codes & 0x80)},
        {LogData, 0, u"Truncation: No"},
        {LogData, 0, u"Authenticated Data: " + yesNo(c.ad)},
        {LogData, 0, u"Checking Disabled: " + yesNo(c.cd)},
        {LogData, 1, u"\t1 Questions"},
        {LogData, 1, u"\t0 Answers"},
        {LogData, 1, u"\t0 Name Servers"},
        {LogData, 1, u"\t1 Additionals"},
        {LogBlank, 0, u""},
        {LogData, 0, u"Additional Records: 1"},
        {LogHeading, 0, u"Name<20>Class<05>Type<10>TTL<10>Data"},
    };
    for (const std::u16string& line : c.optLines) expected.push_back({LogData, 0, line});
    // The report closes the section with a blank row, after however many option lines the case
    // has.
    expected.push_back({LogBlank, 0, u""});
    ExpectRows(log, expected);
}

// Ends just before the DO answer so that a case can add Yes or No. The name, class and TTL columns
// are empty: the owner is the root, and the other two fields are shown decoded in the data column.
// It fixes the extended RCODE at 0, so cases with another value write the line out.
const std::u16string kFields = u"<20><05>OPT<10><10>UDP payload size: 1232, extended RCODE: 0, version: 0, DNSSEC OK: ";

// The response code is the extended part times 16 plus the header's low four bits: 1 and 0 give
// 16, 2 and 3 give 35. In the NSID text the < is escaped because rows use <45> and the like as
// tags, and the lone 0xC3 is not valid UTF-8, so it appears as \195. When an option claims more
// bytes than remain, as with length 40 and two bytes left, the options before it are still
// reported and the rest is shown as hex from its code onward.
INSTANTIATE_TEST_SUITE_P(
    Replies, OptReport,
    ::testing::Values(
        OptCase{"Plain", 0x80, 0, 0x00, {}, u"Response Code [0]: No Error", false, false, {kFields + u"No"}},
        OptCase{"DnssecOkAndAuthenticated", 0xA0, 0, 0x80, {}, u"Response Code [0]: No Error", true, false,
                {kFields + u"Yes"}},
        OptCase{"CheckingDisabled", 0x10, 0, 0x00, {}, u"Response Code [0]: No Error", false, true, {kFields + u"No"}},
        OptCase{"BadVersion", 0x80, 1, 0x00, {},
                u"Response Code [16]: BADVERS - The name server does not support the EDNS version of the query.",
                false, false,
                {u"<20><05>OPT<10><10>UDP payload size: 1232, extended RCODE: 1, version: 0, DNSSEC OK: No"}},
        OptCase{"ExtendedBitsOverHeaderBits", 0x83, 2, 0x00, {}, u"Response Code [35]: Unknow Error", false, false,
                {u"<20><05>OPT<10><10>UDP payload size: 1232, extended RCODE: 2, version: 0, DNSSEC OK: No"}},
        OptCase{"ServerIdAsTextAndHex", 0x80, 0, 0x00, Option(3, Cat({Text("ns1<a\\"), {0x01, 0xC3}})),
                u"Response Code [0]: No Error", false, false,
                {kFields + u"No", u"<45>NSID: ns1\\<a\\\\\\001\\195 (6E 73 31 3C 61 5C 01 C3)"}},
        OptCase{"ExtendedErrorWithText", 0x85, 0, 0x00, Option(15, Cat({U16(18), Text("not for you")})),
                u"Response Code [5]: Refused - The name server refuses to perform the specified operation for policy "
                u"reasons.",
                false, false, {kFields + u"No", u"<45>Extended DNS Error: 18 (Prohibited): not for you"}},
        OptCase{"UnknownExtendedErrorAndOtherOptions", 0x80, 0, 0x00,
                Cat({Option(15, U16(999)), Option(10, {1, 2, 3, 4, 5, 6, 7, 8}), Option(12, {})}),
                u"Response Code [0]: No Error", false, false,
                {kFields + u"No", u"<45>Extended DNS Error: 999 (Unknown)", u"<45>Option 10: 01 02 03 04 05 06 07 08",
                 u"<45>Option 12: (empty)"}},
        OptCase{"OptionPastTheRecordData", 0x80, 0, 0x00, Cat({Option(10, {1, 2}), U16(3), U16(40), {1, 2}}),
                u"Response Code [0]: No Error", false, false,
                {kFields + u"No", u"<45>Option 10: 01 02", u"<45>Malformed option data: 00 03 00 28 01 02"}},
        OptCase{"HalfAnOptionHeader", 0x80, 0, 0x00, {0x00, 0x03}, u"Response Code [0]: No Error", false, false,
                {kFields + u"No", u"<45>Malformed option data: 00 03"}}),
    [](const ::testing::TestParamInfo<OptCase>& info) { return std::string(info.param.name); });

// The fields come from an OPT record of the additional section only, and only when the walk to
// it stays within the received bytes.
TEST(FindOptRecord, OnlyInTheAdditionalSection) {
    const Bytes opt = Cat({{0}, U16(41), U16(4096), {1, 0, 0x80, 0}, U16(0)});
    const Bytes a = Cat({{0xC0, 0x0C}, U16(1), U16(1), {0, 0, 0, 60}, U16(4), {192, 0, 2, 1}});
    const Bytes header = {0x12, 0x34, 0x84, 0x80};
    const Bytes question = Cat({Name("a"), U16(1), U16(1)});
    struct Case { const char* name; Bytes reply; bool present; };
    // In the fourth case the header claims two answers, so the OPT record is taken as the second
    // one and no bytes are left for the additional record.
    const Case cases[] = {
        {"after an answer", Cat({header, U16(1), U16(1), U16(0), U16(1), question, a, opt}), true},
        {"in the answer section", Cat({header, U16(1), U16(1), U16(0), U16(0), question, opt}), false},
        {"cut short", Cat({header, U16(1), U16(1), U16(0), U16(1), question, a, {0, 0, 41}}), false},
        {"more records counted than sent", Cat({header, U16(1), U16(2), U16(0), U16(1), question, a, opt}), false},
        {"no header", {0x12, 0x34}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OptRecordFields f = FindOptRecord(c.reply.data(), c.reply.size());
        EXPECT_EQ(f.present, c.present);
        if (c.present) {
            EXPECT_EQ(f.payloadSize, 4096);
            EXPECT_EQ(f.extendedRcode, 1);
            EXPECT_TRUE(f.dnssecOk);
            // The header's 3 and the extended 1 join to 1 * 16 + 3 = 19.
            EXPECT_EQ(FullResponseCode(3, f), 19u);
        }
    }
    // Without an OPT record the default fields add nothing, and the header's code stands alone.
    EXPECT_EQ(FullResponseCode(3, OptRecordFields{}), 3u);
}

}  // namespace
}  // namespace vexor
