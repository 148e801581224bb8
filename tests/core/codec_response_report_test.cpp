#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "wire/name_decoding.h"
#include "present/record_report.h"
#include "present/response_report.h"
#include "codec_test_support.h"
#include "output/format.h"
#include "wire/message.h"
#include "wire/reply_match.h"

namespace vexor {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::ExpectRows;
using testing::Labels;
using testing::Name;
using testing::Row;
using testing::Str;
using testing::U16;
using testing::U32;

const Bytes kPointerTo12 = {0xC0, 0x0C};

// The eleven header rows every report begins with.
std::vector<Row> HeaderRows(unsigned rcode, std::u16string_view text, bool aa, bool ra, bool tc, int qd, int an,
                            int ns, int ar) {
    auto yesNo = [](bool b) { return std::u16string(b ? u"Yes" : u"No"); };
    return {
        {LogBlank, 0, u""},
        {LogData, 0, Format(u"Response Code [%u]: %s", rcode, text)},
        {LogHeading, 0, u"The Response Contains:"},
        {LogData, 0, u"Authoritative Answer: " + yesNo(aa)},
        {LogData, 0, u"Recursion Available: " + yesNo(ra)},
        {LogData, 0, u"Truncation: " + yesNo(tc)},
        {LogData, 1, Format(u"\t%d Questions", qd)},
        {LogData, 1, Format(u"\t%d Answers", an)},
        {LogData, 1, Format(u"\t%d Name Servers", ns)},
        {LogData, 1, Format(u"\t%d Additionals", ar)},
        {LogBlank, 0, u""},
    };
}

std::vector<Row> operator+(std::vector<Row> a, const std::vector<Row>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Row kColumns{LogHeading, 0, u"Name<20>Class<05>Type<10>TTL<10>Data"};
const Row kBlank{LogBlank, 0, u""};

Row Broken(unsigned at, unsigned of) {
    return {LogError, 0, Format(u"The rest of the reply is missing or malformed (at byte %u of %u)", at, of)};
}

std::vector<Row> Report(const Bytes& reply) {
    OutputLog log;
    ReportResponse(log, reply.data(), reply.size());
    std::vector<Row> rows;
    for (const OutputRow& r : log.Rows()) rows.push_back({r.kind, r.indent, r.text});
    return rows;
}

void ExpectReport(const Bytes& reply, const std::vector<Row>& expected) {
    OutputLog log;
    ReportResponse(log, reply.data(), reply.size());
    ExpectRows(log, expected);
}

const char16_t kNameError[] =
    u"Name Error - Meaningful only for responses from an authoritative name server, this code signifies that "
    u"the domain name referenced in the query does not exist.";

TEST(ReportResponse, NameErrorWithoutRecordsIsHeaderOnly) {
    const Bytes reply = Cat({
        {0x12, 0x34},              // ID
        {0x85},                    // QR, AA, RD
        {0x83},                    // RA, RCODE 3
        U16(1), U16(0), U16(0), U16(0),
        Name("nowhere.example"), U16(1), U16(1),  // question: A IN
    });
    ExpectReport(reply, HeaderRows(3, kNameError, true, true, false, 1, 0, 0, 0));
}

TEST(ReportResponse, ResponseCodeAboveFiveIsUnknown) {
    const Bytes reply = Cat({
        {0xAB, 0xCD}, {0x83},  // QR, TC, RD
        {0x09},                // RA clear, RCODE 9
        U16(1), U16(0), U16(0), U16(0), Name("a.example"), U16(1), U16(1),
    });
    ExpectReport(reply, HeaderRows(9, u"Unknow Error", false, false, true, 1, 0, 0, 0));
}

TEST(ReportResponse, TwoAnswersAndOneAdditionalSkipEmptyAuthority) {
    const Bytes reply = Cat({
        {0x12, 0x34}, {0x81}, {0x80},              // QR RD; RA; RCODE 0
        U16(1), U16(2), U16(0), U16(1),            // QD AN NS AR
        Name("www.example.org"), U16(1), U16(1),   // 12: question (17 name bytes), A IN
        // 33: answer 1, CNAME to host + pointer to "example.org" at 16
        kPointerTo12, U16(5), U16(1), U32(3600), U16(7), Labels("host"), {0xC0, 16},
        // 52: answer 2, owner = the CNAME's target at 45
        {0xC0, 45}, U16(1), U16(1), U32(86400), U16(4), {192, 0, 2, 1},
        // 68: additional, OPT: root owner, payload size 1232, RDLENGTH 0
        {0x00}, U16(41), U16(1232), U32(0), U16(0),
    });
    // With an OPT record in the reply, the EDNS flags follow the others.
    std::vector<Row> header = HeaderRows(0, u"No Error", false, true, false, 1, 2, 0, 1);
    header.insert(header.begin() + 6, {{LogData, 0, u"Authenticated Data: No"}, {LogData, 0, u"Checking Disabled: No"}});
    ExpectReport(reply, header +
                            std::vector<Row>{
                                {LogData, 0, u"Answer Records: 2"},
                                kColumns,
                                {LogData, 0, u"www.example.org<20>IN<05>CNAME<10>3600<10>host.example.org"},
                                {LogData, 0, u"host.example.org<20>IN<05>A<10>86400<10>192.0.2.1"},
                                kBlank,
                                {LogData, 0, u"Additional Records: 1"},
                                kColumns,
                                {LogData, 0, u"<20><05>OPT<10><10>UDP payload size: 1232, extended RCODE: 0, "
                                             u"version: 0, DNSSEC OK: No"},
                                kBlank,
                            });
}

// Owners that point to one name, to another and back, and a pointer into the header: each row
// shows the name its own pointer leads to, with its Unicode form.
TEST(ReportResponse, OwnersThatPointToTheSameNameOrToAnother) {
    const Bytes a = Cat({U16(1), U16(1), U32(60), U16(4), {192, 0, 2, 1}});
    const Bytes reply = Cat({
        {0x12, 0x34}, {0x81}, {0x80}, U16(1), U16(5), U16(0), U16(0),
        Name("xn--bcher-kva.example"), U16(1), U16(1),                       // 12: the question
        kPointerTo12, U16(5), U16(1), U32(60), U16(6), Labels("www"), kPointerTo12,  // 39: target at 51
        {0xC0, 51}, a,                                                       // 57
        kPointerTo12, a,                                                     // 73
        kPointerTo12, a,                                                     // 89
        {0xC0, 5}, a,                                                        // 105: into the header
    });
    const std::u16string name = u"xn--bcher-kva.example (b\u00FCcher.example)";
    const std::u16string www = u"www.xn--bcher-kva.example (www.b\u00FCcher.example)";
    ExpectReport(reply, HeaderRows(0, u"No Error", false, true, false, 1, 5, 0, 0) +
                            std::vector<Row>{
                                {LogData, 0, u"Answer Records: 5"},
                                kColumns,
                                {LogData, 0, name + u"<20>IN<05>CNAME<10>60<10>" + www},
                                {LogData, 0, www + u"<20>IN<05>A<10>60<10>192.0.2.1"},
                                {LogData, 0, name + u"<20>IN<05>A<10>60<10>192.0.2.1"},
                                {LogData, 0, name + u"<20>IN<05>A<10>60<10>192.0.2.1"},
                                Broken(105, 121),
                            });
}

// Names written in a record's data are written again for the records that point to them; a name
// that takes every pointer hop allowed where it is written has none left for a pointer to it.
TEST(ReportResponse, NamesPointedToFromLaterRecords) {
    const Bytes a = Cat({U16(1), U16(1), U32(60), U16(4), {192, 0, 2, 1}});
    const Bytes target = Name("target.example");  // 16 bytes
    const Bytes reply = Cat({
        {0x12, 0x34}, {0x81}, {0x80}, U16(0), U16(4), U16(0), U16(0),
        {0}, U16(5), U16(1), U32(60), U16(16), target,  // 12: CNAME, its target written at 23
        {0xC0, 23}, a,                                  // 39
        {0}, U16(2), U16(1), U32(60), U16(2), {0xC0, 23},  // 55: NS pointing to the target
        {0xC0, 23}, a,                                  // 68
    });
    ExpectReport(reply, HeaderRows(0, u"No Error", false, true, false, 0, 4, 0, 0) +
                            std::vector<Row>{
                                {LogData, 0, u"Answer Records: 4"},
                                kColumns,
                                {LogData, 0, u"<20>IN<05>CNAME<10>60<10>target.example"},
                                {LogData, 0, u"target.example<20>IN<05>A<10>60<10>192.0.2.1"},
                                {LogData, 0, u"<20>IN<05>NS<10>60<10>target.example"},
                                {LogData, 0, u"target.example<20>IN<05>A<10>60<10>192.0.2.1"},
                                kBlank,
                            });

    // A record whose data is a chain of pointers to "z", then a CNAME to "a" and that chain: the
    // name takes every hop allowed where it is written, and one too many through a pointer to it.
    const size_t chainAt = 23;
    Bytes chain;
    for (size_t i = 0; i + 1 < kMaxPointerHops; ++i) {
        const size_t next = chainAt + 2 * (i + 1);
        chain.push_back(static_cast<uint8_t>(0xC0 | next >> 8));
        chain.push_back(static_cast<uint8_t>(next));
    }
    chain.insert(chain.end(), {1, 'z', 0});
    const size_t cname = chainAt + chain.size();  // the CNAME record; its data 11 bytes on
    const Bytes deep = Cat({
        {0x12, 0x34}, {0x81}, {0x80}, U16(0), U16(3), U16(0), U16(0),
        {0}, U16(10), U16(1), U32(60), U16(static_cast<unsigned>(chain.size())), chain,
        {0}, U16(5), U16(1), U32(60), U16(4), {1, 'a', 0xC0, static_cast<uint8_t>(chainAt)},
        {static_cast<uint8_t>(0xC0 | (cname + 11) >> 8), static_cast<uint8_t>(cname + 11)}, a,
    });
    const std::vector<Row> rows = Report(deep);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(testing::Narrow(rows[rows.size() - 2].text), "<20>IN<05>CNAME<10>60<10>a.z");
    EXPECT_EQ(testing::Narrow(rows.back().text),
              testing::Narrow(Broken(static_cast<unsigned>(cname + 15), static_cast<unsigned>(deep.size())).text));
}

TEST(ReportResponse, RecordTypesInAllThreeSections) {
    const std::string longCpu(45, 'x');  // longer than 41 characters: shown whole
    const Bytes ptrData = Cat({Str("hello"), Str("world"), Bytes(288, 0)});  // 300 bytes
    const Bytes reply = Cat({
        {0xBE, 0xEF}, {0x84}, {0x00},               // QR AA
        U16(1), U16(4), U16(3), U16(4),
        Name("example.org"), U16(255), U16(1),      // 12: question, ANY IN
        // answers
        kPointerTo12, U16(6), U16(1), U32(3600), U16(39),             // SOA
        Labels("ns1"), kPointerTo12, Labels("hostmaster"), kPointerTo12,
        U32(2024010101), U32(3600), U32(900), U32(604800), U32(86400),
        kPointerTo12, U16(15), U16(1), U32(300), U16(9), U16(10), Labels("mail"), kPointerTo12,  // MX
        kPointerTo12, U16(16), U16(1), U32(60), U16(8), Str("abc"), Str(""), Str("de"),         // TXT
        kPointerTo12, U16(33), U16(1), U32(60), U16(12), U16(10), U16(60), U16(5060),           // SRV
        Labels("sip"), kPointerTo12,
        // authority
        kPointerTo12, U16(11), U16(1), U32(60), U16(13), {192, 0, 2, 1}, {6},                   // WKS
        {0x40, 0, 0, 0, 0, 0, 0, 0x01},
        kPointerTo12, U16(13), U16(3), U32(60), U16(46 + 7), Str(longCpu), Str("Linux\xA9"),    // HINFO
        kPointerTo12, U16(14), U16(1), U32(60), U16(17), Labels("admin"), kPointerTo12,        // MINFO
        Labels("errors"), kPointerTo12,
        // additional
        kPointerTo12, U16(1), U16(1), U32(60), U16(16),                                         // A, 16 bytes
        {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01},
        kPointerTo12, U16(12), U16(1), U32(60), U16(300), ptrData,                              // PTR, 300 bytes
        kPointerTo12, U16(98), U16(4096), U32(0x80000000u), U16(12), Bytes(12, 0xEE),           // type 98
        kPointerTo12, U16(1), U16(1), U32(0xFFFFFFFFu), U16(4), {10, 0, 0, 1},                  // A, top TTL
    });
    const std::u16string cpu(45, u'x');
    ExpectReport(
        reply,
        HeaderRows(0, u"No Error", true, false, false, 1, 4, 3, 4) +
            std::vector<Row>{
                {LogData, 0, u"Answer Records: 4"},
                kColumns,
                {LogData, 0, u"example.org<20>IN<05>SOA<10>3600<10>Primary Server: ns1.example.org"},
                {LogData, 0, u"<45>Responsible Mail: hostmaster.example.org"},
                {LogData, 0, u"<45>Serial No: 2024010101"},
                {LogData, 0, u"<45>Refresh: 3600 <1h>"},
                {LogData, 0, u"<45>Retry: 900 <15m>"},
                {LogData, 0, u"<45>Expire: 604800 <7d>"},
                {LogData, 0, u"<45>Default TTL: 86400 <1d>"},
                {LogData, 0, u"example.org<20>IN<05>MX<10>300<10>Preference: 10, Mail Exchanger: mail.example.org"},
                {LogData, 0, u"example.org<20>IN<05>TEXT<10>60<10>abc"},
                {LogData, 0, u"<45>"},
                {LogData, 0, u"<45>de"},
                {LogData, 0, u"example.org<20>IN<05>SRV<10>60<10>Target: sip.example.org"},
                {LogData, 0, u"<45>Port: 5060, Priority: 10, Weight: 60"},
                kBlank,
                {LogData, 0, u"Name Server Records: 3"},
                kColumns,
                {LogData, 0, u"example.org<20>IN<05>WKS<10>60<10>192.0.2.1:TCP"},
                {LogData, 0, u"<45>BitMask: 40 00 00 00 00 00 00 01"},
                {LogData, 0, u"example.org<20>CHAOS<05>HINFO<10>60<10>CPU: " + cpu + u" - OS: Linux\\169"},
                {LogData, 0, u"example.org<20>IN<05>MINFO<10>60<10>Mail to Response: admin.example.org"},
                {LogData, 0, u"<45>Mail to Receive Error Messages: errors.example.org"},
                kBlank,
                {LogData, 0, u"Additional Records: 4"},
                kColumns,
                {LogData, 0, u"example.org<20>IN<05>A<10>60<10>2001:db8::1"},
                {LogData, 0, u"example.org<20>IN<05>PTR<10>60<10>CPU: hello - OS: world"},
                {LogData, 0, u"example.org<20>CLASS4096<05>TYPE98<10>2147483648<10><12 bytes : Unsupported Type>"},
                {LogData, 0, u"<45>\\# 12 EEEEEEEEEEEEEEEEEEEEEEEE"},
                {LogData, 0, u"example.org<20>IN<05>A<10>4294967295<10>10.0.0.1"},
                kBlank,
            });
}

// Questions are walked one by one when QDCOUNT is not 1.
TEST(ReportResponse, QuestionSectionOfAnyCount) {
    Bytes nine = Cat({{0, 1}, {0x81}, {0x80}, U16(9), U16(1), U16(0), U16(0),
                      Name("example.org"), U16(1), U16(1)});  // question 1 at 12, 13 name bytes
    for (uint16_t type : {28, 15, 16, 2, 5, 6, 12, 33}) {      // questions 2 to 9: pointer, type, IN
        const Bytes q = Cat({kPointerTo12, U16(type), U16(1)});
        nine.insert(nine.end(), q.begin(), q.end());
    }
    const Bytes answer = Cat({kPointerTo12, U16(1), U16(1), U32(60), U16(4), {192, 0, 2, 7}});
    nine.insert(nine.end(), answer.begin(), answer.end());
    ExpectReport(nine, HeaderRows(0, u"No Error", false, true, false, 9, 1, 0, 0) +
                           std::vector<Row>{{LogData, 0, u"Answer Records: 1"}, kColumns,
                                            {LogData, 0, u"example.org<20>IN<05>A<10>60<10>192.0.2.7"}, kBlank});

    const Bytes none = Cat({{0, 1}, {0x80}, {0x00}, U16(0), U16(1), U16(0), U16(0),
                            Name("example.org"), U16(1), U16(1), U32(5), U16(4), {192, 0, 2, 8}});  // record at 12
    ExpectReport(none, HeaderRows(0, u"No Error", false, false, false, 0, 1, 0, 0) +
                           std::vector<Row>{{LogData, 0, u"Answer Records: 1"}, kColumns,
                                            {LogData, 0, u"example.org<20>IN<05>A<10>5<10>192.0.2.8"}, kBlank});
}

// A lone question is read like any other name: here its name ends in a pointer back into its own
// first label, whose bytes read from there as the name "x". The check that a reply answers our
// query accepts it (the query asks for the same name written out), and its answer is shown.
TEST(ReportResponse, QuestionNameEndingInAPointer) {
    const Bytes name = {4, 'w', 1, 'x', 0, 1, 'x', 0};  // "w\001x\000.x" written out, as asked
    const Bytes query = Cat({{0x12, 0x34}, {0x01, 0x00}, U16(1), U16(0), U16(0), U16(0), name, U16(1), U16(1)});
    const Bytes reply = Cat({
        {0x12, 0x34},                     // ID
        {0x81, 0x80},                     // QR, RD; RA, RCODE 0
        U16(1), U16(1), U16(0), U16(0),   // QD AN NS AR
        {4, 'w', 1, 'x', 0},              // 12: the question's name: one label of four bytes, w 1 x 0
        {0xC0, 14},                       // 17: and a pointer to 14, inside that label: 1 'x' 0 is "x"
        U16(1), U16(1),                   // 19: A IN
        {0xC0, 12}, U16(1), U16(1), U32(3600), U16(4), {192, 0, 2, 1},  // 23: answer, owned by the question's name
    });
    ASSERT_TRUE(ReplyAnswersQuery(query, reply));
    ExpectReport(reply, HeaderRows(0, u"No Error", false, true, false, 1, 1, 0, 0) +
                            std::vector<Row>{{LogData, 0, u"Answer Records: 1"}, kColumns,
                                             {LogData, 0, u"w\\001x\\000.x<20>IN<05>A<10>3600<10>192.0.2.1"},
                                             kBlank});
}

// A broken reply shows what could be read, then one error row, and stops.
struct BrokenCase {
    const char* what;
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }
    Bytes reply;
    std::vector<Row> afterHeader;  // rows between the header rows and the error row
    unsigned at;                   // the position the error row names
};

const Bytes kHeaderOneAnswer = Cat({{0, 1}, {0x81}, {0x80}, U16(1), U16(1), U16(0), U16(0)});
const Bytes kQuestion = Cat({Name("example.org"), U16(1), U16(1)});  // 17 bytes: records at 29

class ReportBrokenReply : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(ReportBrokenReply, ShowsWhatWasReadThenOneErrorRow) {
    const BrokenCase& c = GetParam();
    const std::vector<Row> rows = Report(c.reply);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().kind, LogError);
    EXPECT_EQ(rows.back().text, Broken(c.at, static_cast<unsigned>(c.reply.size())).text);
    int errors = 0;
    for (const Row& r : rows) errors += r.kind == LogError;
    EXPECT_EQ(errors, 1);
    if (c.reply.size() >= 12) {
        ASSERT_GE(rows.size(), 12u + c.afterHeader.size());
        for (size_t i = 0; i < c.afterHeader.size(); ++i)
            EXPECT_EQ(testing::Narrow(rows[11 + i].text), testing::Narrow(c.afterHeader[i].text));
        EXPECT_EQ(rows.size(), 12u + c.afterHeader.size());
    }
}

const std::vector<Row> kAnswerStart = {{LogData, 0, u"Answer Records: 1"}, kColumns};

INSTANTIATE_TEST_SUITE_P(
    Hostile, ReportBrokenReply,
    ::testing::Values(
        BrokenCase{"shorter than a header", {0x12, 0x34, 0x81, 0x80, 0x00}, {}, 0},
        BrokenCase{"counts of 65535 with ten bytes of data",
                   Cat({{0, 1, 0x81, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes(10, 0x41)}), {},
                   12},
        BrokenCase{"65535 answers after a good question",
                   Cat({{0, 1, 0x81, 0x80}, U16(1), U16(65535), U16(65535), U16(65535), kQuestion, Bytes(10, 0)}),
                   {{LogData, 0, u"Answer Records: 65535"}, kColumns}, 29},
        BrokenCase{"question name without its end", Cat({kHeaderOneAnswer, Labels("example.org")}), {}, 12},
        BrokenCase{"owner name pointing at itself",
                   Cat({kHeaderOneAnswer, kQuestion, {0xC0, 29}, U16(1), U16(1), U32(1), U16(4), {1, 2, 3, 4}}),
                   kAnswerStart, 29},
        BrokenCase{"owner names pointing at each other",
                   Cat({kHeaderOneAnswer, kQuestion, {0x01, 'a', 0xC0, 33, 0x01, 'b', 0xC0, 29}}), kAnswerStart,
                   29},
        BrokenCase{"owner name pointing past the end",
                   Cat({kHeaderOneAnswer, kQuestion, {0xC3, 0xFF}, U16(1), U16(1), U32(1), U16(4), {1, 2, 3, 4}}),
                   kAnswerStart, 29},
        BrokenCase{"fixed fields cut short", Cat({kHeaderOneAnswer, kQuestion, kPointerTo12, U16(1), U16(1)}),
                   kAnswerStart, 29},
        BrokenCase{"RDATA past the end",
                   Cat({kHeaderOneAnswer, kQuestion, kPointerTo12, U16(1), U16(1), U32(1), U16(100), {1, 2, 3, 4}}),
                   kAnswerStart, 29},
        BrokenCase{"RDATA of the second record past the end",
                   Cat({{0, 1, 0x81, 0x80}, U16(1), U16(2), U16(0), U16(0), kQuestion, kPointerTo12, U16(1), U16(1),
                        U32(1), U16(4), {1, 2, 3, 4}, kPointerTo12, U16(1), U16(1), U32(1), U16(5), {1, 2, 3, 4}}),
                   {{LogData, 0, u"Answer Records: 2"}, kColumns, {LogData, 0, u"example.org<20>IN<05>A<10>1<10>1.2.3.4"}},
                   45}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return testing::CaseName(info.param.what); });

// A read that fails inside one record's data shows what could be read for that record; the
// report goes on with the next record and ends without an error row.
struct RecordDataCase {
    const char* what;
    friend void PrintTo(const RecordDataCase& c, std::ostream* os) { *os << c.what; }
    uint16_t type;
    Bytes rdata;
    std::vector<std::u16string> lines;  // the record's rows
};

const Bytes kNextAnswer = Cat({kPointerTo12, U16(1), U16(1), U32(7), U16(4), {192, 0, 2, 7}});

// Header with `answers` answers, the question, one record of `type` with `rdata` owned by the
// question's name, then kNextAnswer when `answers` is 2.
Bytes OneRecordReply(uint16_t id, uint16_t type, const Bytes& rdata, unsigned answers = 2) {
    return Cat({U16(id), {0x81, 0x80}, U16(1), U16(answers), U16(0), U16(0), kQuestion, kPointerTo12, U16(type),
                U16(1), U32(1), U16(static_cast<unsigned>(rdata.size())), rdata, answers == 2 ? kNextAnswer : Bytes{}});
}

class ReportRecordDataFailure : public ::testing::TestWithParam<RecordDataCase> {};

TEST_P(ReportRecordDataFailure, EndsThatRecordOnly) {
    const RecordDataCase& c = GetParam();
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "last record" : "a record follows");
        std::vector<Row> expected = {{LogData, 0, last ? u"Answer Records: 1" : u"Answer Records: 2"}, kColumns};
        for (const std::u16string& line : c.lines) expected.push_back({LogData, 0, line});
        if (!last) expected.push_back({LogData, 0, u"example.org<20>IN<05>A<10>7<10>192.0.2.7"});
        expected.push_back(kBlank);
        ExpectReport(OneRecordReply(0x1234, c.type, c.rdata, last ? 1 : 2),
                     HeaderRows(0, u"No Error", false, true, false, 1, last ? 1 : 2, 0, 0) + expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, ReportRecordDataFailure,
    ::testing::Values(
        RecordDataCase{"name in RDATA pointing past the end", 5, Cat({Labels("ab"), {0xC3, 0xFF}}),
                       {u"example.org<20>IN<05>CNAME<10>1<10>ab"}},
        RecordDataCase{"mail exchanger pointing into the header", 15, Cat({U16(10), {0xC0, 0x02}}),
                       {u"example.org<20>IN<05>MX<10>1<10>Preference: 10, Mail Exchanger: "}},
        RecordDataCase{"WKS of 16 bytes read as a name pointing at the header", 11,
                       {0xC0, 0x00, 0x02, 0x50, 0x06, 0x00, 0x00, 0x04, 0x40, 0, 0, 0, 0, 0, 0, 0x80},
                       {u"example.org<20>IN<05>WKS<10>1<10>"}}),
    [](const ::testing::TestParamInfo<RecordDataCase>& info) { return testing::CaseName(info.param.what); });

// The report of a reply never depends on its message ID.
TEST(ReportResponse, SameReportWhateverTheId) {
    const Bytes wks = {0xC0, 0x00, 0x02, 0x50, 0x06, 0x00, 0x00, 0x04, 0x40, 0, 0, 0, 0, 0, 0, 0x80};
    const std::vector<Row> first = Report(OneRecordReply(0x0000, 11, wks));
    for (const uint16_t id : {0x0001, 0x0541, 0x3F00, 0x4000, 0xC00C, 0xFFFF}) {
        SCOPED_TRACE(id);
        const std::vector<Row> rows = Report(OneRecordReply(id, 11, wks));
        ASSERT_EQ(rows.size(), first.size());
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(testing::Narrow(rows[i].text), testing::Narrow(first[i].text));
    }
}

TEST(ReportRecord, ReturnsOwnerPlusTenPlusRdLength) {
    const Bytes reply = Cat({
        Bytes(12, 0),
        Name("host.example.org"), U16(1), U16(1), U32(60), U16(4), {192, 0, 2, 1},  // 12: 18-byte owner
        {0xC0, 12}, U16(1), U16(1), U32(60), U16(4), {192, 0, 2, 2},               // 44: pointer owner
    });
    OutputLog log;
    WireReader reader(reply.data(), reply.size());
    EXPECT_EQ(ReportRecord(log, reader, 12), 32u);
    EXPECT_EQ(ReportRecord(log, reader, 44), 16u);
    EXPECT_FALSE(reader.Failed());
    ExpectRows(log, {{LogData, 0, u"host.example.org<20>IN<05>A<10>60<10>192.0.2.1"},
                     {LogData, 0, u"host.example.org<20>IN<05>A<10>60<10>192.0.2.2"}});
}

// Replies captured from a real authoritative server (the fuzz seeds named nsd-*): read to the
// end without an error row, with the records the test zone holds.
TEST(ReportResponse, RealServerReplies) {
    const std::filesystem::path seeds =
        std::filesystem::path(VEXOR_TEST_DATA_DIR) / "fuzz/corpus/fuzz_report_response";
    const std::pair<const char*, std::u16string> spots[] = {
        {"nsd-mx", u"vexor.test<20>IN<05>MX<10>3600<10>Preference: 20, Mail Exchanger: mail2.vexor.test"},
        {"nsd-www-txt", u"<45>third \\<20> string"},
        {"nsd-wks", u"<45>BitMask: 00 00 00 40 00 00 00 00 00 00 80 00 00 00 00 00"},
        {"nsd-soa", u"<45>Expire: 1209600 <14d>"},
        {"nsd-srv", u"<45>Port: 5060, Priority: 10, Weight: 60"},
        {"nsd-hinfo", u"host.vexor.test<20>IN<05>HINFO<10>3600<10>CPU: PDP-11 - OS: UNIX"},
        {"nsd-www-aaaa", u"www.vexor.test<20>IN<05>AAAA<10>3600<10>2001:db8::80"},
        {"nsd-nxdomain", u"Response Code [3]: " + std::u16string(kNameError)},
        {"nsd-ptr", u"80.2.0.192.in-addr.arpa<20>IN<05>PTR<10>3600<10>www.vexor.test"},
    };
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("nsd-", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes reply((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<Row> rows = Report(reply);
        EXPECT_GE(rows.size(), 11u);
        EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const Row& r) { return r.kind == LogError; }));
        for (const auto& [file, text] : spots) {
            if (name != file) continue;
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.text == text; }))
                << testing::Narrow(text);
        }
    }
    EXPECT_GE(files, 9);
}

// A message read once is reported from; a caller's scratch kept from reply to reply gives each
// reply's own report (no name written for one reply is shown for the next, whose names lie at the
// same offsets), the same rows as a report with storage of its own.
TEST(ReportResponse, FromAMessageWithScratchKeptAcrossReplies) {
    auto reply = [](const char* label, uint8_t last) {
        return Cat({kHeaderOneAnswer, Name(label), U16(1), U16(1), kPointerTo12, U16(1), U16(1), U32(1), U16(4),
                    {192, 0, 2, last}});
    };
    const Bytes replies[] = {reply("one.example", 1), reply("two.example", 2),
                             Cat({kHeaderOneAnswer, kQuestion, {0xC0, 29}}), reply("six.example", 6)};
    Message message;
    ReportScratch scratch;
    for (const Bytes& r : replies) {
        ParseMessage(r.data(), r.size(), message);
        OutputLog kept;
        ReportResponse(kept, message, scratch);
        const std::vector<Row> expected = Report(r);
        ExpectRows(kept, expected);
    }
    OutputLog log;
    ParseMessage(replies[1].data(), replies[1].size(), message);
    ReportResponse(log, message, scratch);
    const std::vector<OutputRow> rows = log.Rows();
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(testing::Narrow(rows[13].text), "two.example<20>IN<05>A<10>1<10>192.0.2.2");
}

// A report reaches the log's listeners as one batch.
TEST(ReportResponse, ArrivesAsOneBatch) {
    struct Counter : OutputListener {
        int appends = 0;
        size_t rows = 0;
        void RowsAppended(int, std::span<const OutputRowView> r) override {
            ++appends;
            rows += r.size();
        }
    } counter;
    OutputLog log;
    log.AddListener(&counter);
    const Bytes reply = Cat({kHeaderOneAnswer, kQuestion, kPointerTo12, U16(1), U16(1), U32(1), U16(4), {1, 2, 3, 4}});
    ReportResponse(log, reply.data(), reply.size());
    EXPECT_EQ(counter.appends, 1);
    EXPECT_EQ(counter.rows, log.Size());
    log.RemoveListener(&counter);
}

}  // namespace
}  // namespace vexor
