/*
 * Checks the exact text FormatRecordData writes for a record, one table row per shape of data.
 * Each row's bytes are placed behind a small fixed message start, so that compressed names have
 * something to point back at, and Formatted runs the formatter over the whole message. The later
 * rows cover data that does not fit the usual form of its type, where the length decides which
 * step takes the bytes. Two separate tests cover the cut of long hex dumps and fields that lie
 * past the end of the message.
 */
#include <gtest/gtest.h>

#include <string>

#include "present/record_data.h"
#include "codec_test_support.h"

namespace vexor {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::Labels;
using testing::Name;
using testing::Str;
using testing::U16;
using testing::U32;

// One row: the type number, the RDATA to format and the exact text expected. CaseName turns the
// label into the test's name, and GoogleTest wants those names unique within a suite.
struct DataCase {
    const char* what;
    // GoogleTest finds this friend by argument-dependent lookup and prints the label in a failure,
    // not a dump of the struct's bytes.
    friend void PrintTo(const DataCase& c, std::ostream* os) { *os << c.what; }
    uint16_t type;
    Bytes rdata;
    std::u16string text;
};

// RDATA is placed at offset 20 of a message whose offset 12 holds the name "example.org".
const Bytes kMessageStart = Cat({Bytes(12, 0), Labels("example"), {0}});  // 12..20: "example." (9 bytes)

// The formatter gets the whole message and an offset, not the RDATA alone, because a pointer
// inside a name counts from the start of the message.
std::u16string Formatted(uint16_t type, const Bytes& rdata, bool* failed = nullptr) {
    const Bytes message = Cat({kMessageStart, rdata});
    WireReader reader(message.data(), message.size());
    // Shows that the formatter replaces what out held: no expected text contains this word, so
    // appending to it would fail the rows.
    std::u16string out = u"stale";
    FormatRecordData(type, reader, kMessageStart.size(), static_cast<uint16_t>(rdata.size()), out);
    if (failed != nullptr) *failed = reader.Failed();
    return out;
}

class FormatRecordDataTable : public ::testing::TestWithParam<DataCase> {};

TEST_P(FormatRecordDataTable, Text) {
    const DataCase& c = GetParam();
    // Starts as true so that the check below can pass only if Formatted stored the reader's state.
    bool failed = true;
    EXPECT_EQ(testing::Narrow(Formatted(c.type, c.rdata, &failed)), testing::Narrow(c.text));
    EXPECT_FALSE(failed);
}

// A compression pointer: the top two bits of 0xC0 mark it and the other fourteen give the offset,
// 0x0C = 12, where the name in kMessageStart begins.
const Bytes kPtr12 = {0xC0, 0x0C};
const Bytes kLoopback6 = Cat({Bytes(15, 0), {1}});

// Row order does not matter, but the lengths do. In the SOA row 90061 seconds is 86400 + 3600 + 60
// + 1, hence "1d, 1h, 1m, 1s". In the last row the data is 2 + 2 + 2 + 1 + 1 + 248 = 256 bytes;
// read as strings, the length byte 250 has only 248 bytes after it, so the data goes on to the
// service location step.
INSTANTIATE_TEST_SUITE_P(
    Steps, FormatRecordDataTable,
    ::testing::Values(
        DataCase{"A", 1, {192, 0, 2, 1}, u"192.0.2.1"},
        DataCase{"AAAA", 28, kLoopback6, u"::1"},
        DataCase{"SOA with root names", 6, Cat({{0}, {0}, U32(1), U32(3600), U32(60), U32(90061), U32(0)}),
                 u"Primary Server: \n<45>Responsible Mail: \n<45>Serial No: 1\n<45>Refresh: 3600 <1h>\n"
                 u"<45>Retry: 60 <1m>\n<45>Expire: 90061 <1d, 1h, 1m, 1s>\n<45>Default TTL: 0 <0>"},
        DataCase{"NS", 2, Cat({Labels("ns1"), kPtr12}), u"ns1.example"},
        DataCase{"CNAME", 5, Name("a.b"), u"a.b"},
        DataCase{"MX", 15, Cat({U16(10), Labels("mx"), kPtr12}), u"Preference: 10, Mail Exchanger: mx.example"},
        DataCase{"MX preference is unsigned", 15, Cat({U16(65535), {0}}), u"Preference: 65535, Mail Exchanger: "},
        DataCase{"MX preference 32768", 15, Cat({U16(32768), {0}}), u"Preference: 32768, Mail Exchanger: "},
        DataCase{"NULL", 10, {0x00, 0x0A, 0xFF}, u"00 0A FF"},
        DataCase{"WKS", 11, Cat({{192, 0, 2, 1}, {17}, Bytes(8, 0x0F)}),
                 u"192.0.2.1:UDP\n<45>BitMask: 0F 0F 0F 0F 0F 0F 0F 0F"},
        DataCase{"PTR", 12, Cat({Labels("host"), kPtr12}), u"host.example"},
        DataCase{"HINFO", 13, Cat({Str("PDP-11"), Str("UNIX")}), u"CPU: PDP-11 - OS: UNIX"},
        DataCase{"HINFO with only a CPU string", 13, Str("VAX"), u"CPU: VAX - OS: "},
        DataCase{"MINFO", 14, Cat({Name("a"), Name("b")}), u"Mail to Response: a\n<45>Mail to Receive Error Messages: b"},
        DataCase{"MINFO with one name", 14, Name("a"), u"Mail to Response: a\n<45>Mail to Receive Error Messages: "},
        DataCase{"TXT", 16, Cat({Str("abc"), Str("de")}), u"abc\n<45>de"},
        DataCase{"TXT: empty strings first add nothing", 16, Cat({Str(""), Str(""), Str("x")}), u"x"},
        DataCase{"TXT: a string claiming too much is dropped", 16, Cat({Str("abc"), {9, 'd', 'e'}}), u"abc"},
        DataCase{"TXT: a zero byte and a stray 0xA9 as decimal escapes", 16,
                 Cat({Str(std::string("a\0b", 3)), Str("\xA9")}), u"a\\000b\n<45>\\169"},
        DataCase{"TXT: a line feed and a tag cannot make rows or cells", 16,
                 Str("x\nexample.org<20>IN<05>A<05>1<06>6.6.6.6\\"),
                 u"x\\010example.org\\<20>IN\\<05>A\\<05>1\\<06>6.6.6.6\\\\"},
        DataCase{"TXT: UTF-8 reads as text", 16, Str("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"),
                 u"gr\u00FC\u00DF \u20AC \U0001F600"},
        DataCase{"HINFO strings escaped", 13, Cat({Str("a\rb"), Str("<C>")}), u"CPU: a\\013b - OS: \\<C>"},
        DataCase{"PTR label with a dot and a backslash", 12, Cat({{4, 'a', '.', 'b', '\\'}, kPtr12}),
                 u"a\\.b\\\\.example"},
        DataCase{"TXT of 256 bytes: one string of 255", 16, Str(std::string(255, 'k')), std::u16string(255, u'k')},
        DataCase{"TXT of 300 bytes: a DKIM key in two strings", 16,
                 Cat({Str("v=DKIM1; k=rsa; p=" + std::string(237, 'A')), Str(std::string(43, 'B'))}),
                 u"v=DKIM1; k=rsa; p=" + std::u16string(237, u'A') + u"\n<45>" + std::u16string(43, u'B')},
        DataCase{"SRV", 33, Cat({U16(10), U16(60), U16(5060), Labels("sip"), kPtr12}),
                 u"Target: sip.example\n<45>Port: 5060, Priority: 10, Weight: 60"},
        DataCase{"OPT, RDLENGTH 0", 41, {}, u"<0 bytes : Unsupported Type>\n<45>\\# 0"},
        DataCase{"type 98", 98, Bytes(12, 1), u"<12 bytes : Unsupported Type>\n<45>\\# 12 010101010101010101010101"},
        DataCase{"A, RDLENGTH 0", 1, {}, u"<0 bytes : Unsupported Type>\n<45>\\# 0"},
        // Fall-through: a step whose test fails hands the bytes to the next one.
        DataCase{"A with 16 bytes is IPv6", 1, kLoopback6, u"::1"},
        DataCase{"A with 3 bytes is a name", 1, {1, 'q', 0}, u"q"},
        DataCase{"AAAA with 4 bytes is a name", 28, {2, 'h', 'i', 0}, u"hi"},
        DataCase{"MX with 2 bytes is a hex dump", 15, {0x00, 0x0A}, u"00 0A"},
        DataCase{"WKS with 6 bytes is a name", 11, {1, 'w', 0, 0, 0, 0}, u"w"},
        DataCase{"PTR with 300 bytes is host information", 12, Cat({Str("cpu"), Str("os"), Bytes(293, 0)}),
                 u"CPU: cpu - OS: os"},
        DataCase{"TXT of 256 bytes whose strings overrun is service location", 16,
                 Cat({U16(1), U16(2), U16(3), {0}, {250}, Bytes(248, 0)}),
                 u"Target: \n<45>Port: 3, Priority: 1, Weight: 2"}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return testing::CaseName(info.param.what); });

TEST(FormatRecordData, HexDumpIsCutAfter128Bytes) {
    // Of the 200 bytes 128 are shown: 256 hex digits and 127 blanks between them make 383
    // characters, and the closing note adds 14.
    const std::u16string text = Formatted(10, Bytes(200, 0xAB));
    EXPECT_EQ(text.size(), 383u + 14);
    EXPECT_EQ(text.substr(383), u" <...too long>");
}

// Fields that the layout puts beyond the received bytes read as zero and fail the reader.
TEST(FormatRecordData, ReadsStayWithinTheMessage) {
    // Ends in 0xC0, the first half of a pointer whose second byte was never received; the NS case
    // at offset 14 starts on it.
    const Bytes message = Cat({Bytes(12, 0), {1, 'a', 0xC0}});
    struct Case {
        uint16_t type;
        // An offset into the message, not the bytes themselves; the length after it is what the
        // record claims, and it may exceed what is there.
        size_t rdata;
        uint16_t length;
    } cases[] = {{6, 12, 22},  {15, 12, 40}, {33, 12, 9},  {13, 12, 200}, {14, 12, 100},
                 {10, 12, 200}, {11, 12, 13}, {28, 12, 16}, {1, 14, 4},    {2, 14, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A new reader for each case, so that a failure left by one cannot satisfy the check of
        // the next.
        WireReader reader(message.data(), message.size());
        std::u16string out;
        FormatRecordData(c.type, reader, c.rdata, c.length, out);
        EXPECT_TRUE(reader.Failed());
    }
}

}  // namespace
}  // namespace vexor
