/*
 * Builds DNS messages byte by byte and checks what ParseMessage notes about them, and where it
 * stops when a part cannot be read. A Message holds offsets into the caller's bytes, not copies of
 * names, so each reply buffer has to outlive the Message read from it. The expected offsets follow
 * from the lengths of the pieces joined by Cat: the header takes 12 bytes, the questions come
 * next, then the records. Changing the length of one piece shifts the offsets of what follows it,
 * and compression pointers written as numbers must move along.
 */
#include <gtest/gtest.h>

#include <string>

#include "codec_test_support.h"
#include "wire/message.h"
#include "wire/name_decoding.h"

namespace vexor {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::Labels;
using testing::Name;
using testing::U16;
using testing::U32;

// Pointers are followed through the whole message, so an offset that holds only a two-byte pointer
// still gives the full name: the bytes C0 0C at 29 read as example.org. The check is an EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
std::string NameAt(const Message& m, size_t offset) {
    WireReader reader = m.Reader();
    char16_t text[kNameChars];
    DecodeName(reader, offset, text, kNameChars);
    EXPECT_FALSE(reader.Failed());
    return testing::Narrow(text);
}

// One question, then a record in each section: the header's fields, every question and record
// with its fields, and views that lead to the right bytes.
TEST(ParseMessage, ReadsHeaderQuestionsAndRecordsOfEachSection) {
    const Bytes reply = Cat({
        {0xBE, 0xEF},                                   // ID
        {0xAD},                                         // QR, opcode 5, AA, RD
        {0xB3},                                         // RA, AD, CD, RCODE 3
        U16(1), U16(1), U16(1), U16(1),                 // QD AN NS AR
        Name("example.org"), U16(28), U16(1),           // 12: question, AAAA IN
        {0xC0, 12}, U16(5), U16(1), U32(300), U16(6),   // 29: answer, CNAME, data at 41
        Labels("www"), {0xC0, 12},                      // 41: www + pointer to 12
        {0xC0, 41}, U16(2), U16(3), U32(0xFFFFFFFFu),   // 47: authority, NS CH, owner at 41
        U16(2), {0xC0, 12},                             // 57: RDLENGTH 2; 59: its data
        {0}, U16(41), U16(1232), {0, 0, 0x80, 0}, U16(0),  // 61: additional, OPT, DO, data at 72
    });
    Message m;
    ASSERT_TRUE(ParseMessage(reply.data(), reply.size(), m));
    EXPECT_TRUE(m.Complete());
    ASSERT_TRUE(m.HasHeader());
    EXPECT_EQ(m.Data(), reply.data());
    EXPECT_EQ(m.Size(), reply.size());

    // 0xAD is 1010 1101 in binary: only the TC bit is clear between AA and RD, so a mask that is
    // off by one position shows up here.
    const MessageHeader& h = m.Header();
    EXPECT_EQ(h.id, 0xBEEF);
    EXPECT_TRUE(h.Qr());
    EXPECT_EQ(h.Opcode(), 5u);
    EXPECT_TRUE(h.Aa());
    EXPECT_FALSE(h.Tc());
    EXPECT_TRUE(h.Rd());
    EXPECT_TRUE(h.Ra());
    EXPECT_TRUE(h.Ad());
    EXPECT_TRUE(h.Cd());
    EXPECT_EQ(h.Rcode(), 3u);
    EXPECT_EQ(h.counts, (std::array<uint16_t, 4>{1, 1, 1, 1}));

    // An ASSERT, since the lines below index the first question and would read outside an empty
    // span.
    ASSERT_EQ(m.Questions().size(), 1u);
    EXPECT_EQ(m.Questions()[0].name, 12u);
    EXPECT_EQ(m.Questions()[0].type, 28);
    EXPECT_EQ(m.Questions()[0].klass, 1);
    EXPECT_EQ(NameAt(m, m.Questions()[0].name), "example.org");

    ASSERT_EQ(m.Records().size(), 3u);
    const MessageSection sections[] = {MessageSection::Answer, MessageSection::Authority, MessageSection::Additional};
    // Each offset follows from the one before. The answer's owner at 29 is a 2-byte pointer, and
    // 10 bytes of fixed fields put its data at 41; 6 bytes of data end at 47. The authority record
    // likewise has data at 47 + 12 = 59 and ends at 61. The root owner of the last record is one
    // byte, so its data would start at 61 + 1 + 10 = 72. The TTL of 0xFFFFFFFF must come through
    // unsigned and unclamped.
    const struct {
        uint32_t owner, rdata, ttl;
        uint16_t type, klass, rdLength;
        const char* ownerText;
    } expected[] = {
        {29, 41, 300, 5, 1, 6, "example.org"},
        {47, 59, 0xFFFFFFFFu, 2, 3, 2, "www.example.org"},
        {61, 72, 0x8000, 41, 1232, 0, ""},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::span<const ResourceRecord> section = m.Records(sections[i]);
        ASSERT_EQ(section.size(), 1u);
        const ResourceRecord& r = section[0];
        // Comparing addresses shows that a section's span is a view into the one array of all
        // records, in message order, and not a copy.
        EXPECT_EQ(&r, &m.Records()[i]);
        EXPECT_EQ(r.section, sections[i]);
        EXPECT_EQ(r.owner, expected[i].owner);
        EXPECT_EQ(r.rdata, expected[i].rdata);
        EXPECT_EQ(r.ttl, expected[i].ttl);
        EXPECT_EQ(r.type, expected[i].type);
        EXPECT_EQ(r.klass, expected[i].klass);
        EXPECT_EQ(r.rdLength, expected[i].rdLength);
        EXPECT_EQ(NameAt(m, r.owner), expected[i].ownerText);
    }
    // A data offset serves as a name offset too: at 41 stands the label www, then a pointer to 12.
    EXPECT_EQ(NameAt(m, m.Records()[0].rdata), "www.example.org");
    // With no data the end equals the data offset, 72, which is the size of the message.
    EXPECT_EQ(m.Records()[2].End(), reply.size());
    EXPECT_TRUE(m.Opt().present);
    EXPECT_EQ(m.Opt().klass, 1232);
    EXPECT_EQ(m.Opt().ttl, 0x8000u);
}

// Where the parse stops and what it has read by then: the first question or record that does
// not lie within the received bytes, named by where it begins.
struct StopCase {
    const char* what;
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }
    Bytes reply;
    bool header;
    size_t questions;
    size_t records[3];  // read in each section
    size_t at;
};

// The owner is a pointer to offset 12, so these bytes only read as a record in a message that has
// a name there, as kQuestion provides right after the header.
const Bytes kA = Cat({{0xC0, 12}, U16(1), U16(1), U32(60), U16(4), {192, 0, 2, 1}});  // 16 bytes
const Bytes kQuestion = Cat({Name("a.example"), U16(1), U16(1)});                   // 15 bytes: records at 27

// The counts are only what the header claims. Cases pass numbers that differ from what follows to
// make the parse run out of bytes.
Bytes Header(unsigned qd, unsigned an, unsigned ns, unsigned ar) {
    return Cat({{0x12, 0x34, 0x81, 0x80}, U16(qd), U16(an), U16(ns), U16(ar)});
}

class ParseMessageStops : public ::testing::TestWithParam<StopCase> {};

// A failed parse still leaves a usable Message: the parts read before the stop stay available, and
// MalformedAt gives the start of the part that failed, not the byte at which reading broke off.
TEST_P(ParseMessageStops, AtTheFirstPartThatCannotBeRead) {
    const StopCase& c = GetParam();
    Message m;
    EXPECT_FALSE(ParseMessage(c.reply.data(), c.reply.size(), m));
    EXPECT_FALSE(m.Complete());
    EXPECT_EQ(m.HasHeader(), c.header);
    EXPECT_EQ(m.MalformedAt(), c.at);
    EXPECT_EQ(m.Questions().size(), c.questions);
    EXPECT_EQ(m.Records(MessageSection::Answer).size(), c.records[0]);
    EXPECT_EQ(m.Records(MessageSection::Authority).size(), c.records[1]);
    EXPECT_EQ(m.Records(MessageSection::Additional).size(), c.records[2]);
    // Records kept from a broken reply must still lie wholly inside it, so that their data can be
    // read without another bounds check.
    for (const ResourceRecord& r : m.Records()) EXPECT_LE(r.End(), c.reply.size());
}

// With kQuestion at 12..26, records of 16 bytes begin at 27, 43 and 59, which gives the stop
// offsets. In the last case the header counts two additional records but one was sent: the answer
// fills 27..42, the additional record 43..58, and the stop is at 59, the very end of the message.
INSTANTIATE_TEST_SUITE_P(
    Hostile, ParseMessageStops,
    ::testing::Values(
        StopCase{"shorter than a header", {0x12, 0x34, 0x81, 0x80, 0, 1}, false, 0, {0, 0, 0}, 0},
        StopCase{"second question cut", Cat({Header(2, 0, 0, 0), kQuestion, {0xC0, 12}, U16(1)}), true, 1, {0, 0, 0},
                 27},
        StopCase{"question name pointing forward into nothing", Cat({Header(1, 0, 0, 0), {0xC0, 0x20}, U16(1), U16(1)}),
                 true, 0, {0, 0, 0}, 12},
        StopCase{"owner pointing at itself", Cat({Header(1, 2, 0, 0), kQuestion, kA, {0xC0, 43}, U16(1)}), true, 1,
                 {1, 0, 0}, 43},
        StopCase{"fixed fields cut", Cat({Header(1, 1, 1, 0), kQuestion, kA, {0xC0, 12}, U16(1), U16(1)}), true, 1,
                 {1, 0, 0}, 43},
        StopCase{"additional data past the end",
                 Cat({Header(1, 1, 1, 1), kQuestion, kA, kA, {0xC0, 12}, U16(1), U16(1), U32(60), U16(5), {1, 2, 3, 4}}),
                 true, 1, {1, 1, 0}, 59},
        StopCase{"more records counted than sent", Cat({Header(1, 1, 0, 2), kQuestion, kA, kA}), true, 1, {1, 0, 1},
                 59}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return testing::CaseName(info.param.what); });

// A message read again holds the new reply only, whatever the one before held.
TEST(ParseMessage, ReusedForAnotherReplyKeepsNothingOfTheLast) {
    // The first reply fills the questions, two sections and the OPT fields, so that anything not
    // reset by the next parse would show.
    const Bytes big = Cat({Header(1, 2, 0, 1), kQuestion, kA, kA, {0}, U16(41), U16(4096), U32(0), U16(0)});
    const Bytes small = Cat({Header(0, 1, 0, 0), {0}, U16(16), U16(1), U32(9), U16(2), {1, 'x'}});
    const Bytes cut = Cat({Header(1, 0, 0, 0), Labels("a")});
    Message m;
    ASSERT_TRUE(ParseMessage(big.data(), big.size(), m));
    EXPECT_EQ(m.Records().size(), 3u);
    EXPECT_TRUE(m.Opt().present);

    ASSERT_TRUE(ParseMessage(small.data(), small.size(), m));
    EXPECT_EQ(m.Header().counts[0], 0);
    EXPECT_TRUE(m.Questions().empty());
    ASSERT_EQ(m.Records().size(), 1u);
    EXPECT_EQ(m.Records(MessageSection::Answer).size(), 1u);
    EXPECT_TRUE(m.Records(MessageSection::Additional).empty());
    EXPECT_EQ(m.Records()[0].type, 16);
    // The root owner at 12 takes one byte and the fixed fields ten, so the data begins at 23.
    EXPECT_EQ(m.Records()[0].rdata, 23u);
    EXPECT_FALSE(m.Opt().present);
    EXPECT_EQ(m.MalformedAt(), 0u);

    // The name has a label but no ending zero byte, so the question at 12 fails. The records of
    // the second reply must be gone even though this parse does not succeed.
    EXPECT_FALSE(ParseMessage(cut.data(), cut.size(), m));
    EXPECT_TRUE(m.Records().empty());
    EXPECT_EQ(m.MalformedAt(), 12u);
    EXPECT_EQ(m.Data(), cut.data());
}

// The OPT record is the one a walk by the records' lengths reaches: found behind a record the
// parse cannot read, and lost behind a name with a length byte of 64..191 that the parse reads.
TEST(ParseMessage, OptRecordAsTheWalkByLengthsFindsIt) {
    const Bytes opt = Cat({{0}, U16(41), U16(1232), {2, 0, 0, 0}, U16(0)});
    // The two flags are independent: a parse can fail and still report an OPT record, or succeed
    // and report none.
    const struct {
        const char* what;
        Bytes reply;
        bool complete;
        bool present;
    } cases[] = {
        {"behind an answer whose owner points at itself",
         Cat({Header(1, 1, 0, 1), kQuestion, {0xC0, 27}, U16(1), U16(1), U32(60), U16(0), opt}), false, true},
        {"its own data cut short",
         Cat({Header(1, 0, 0, 1), kQuestion, {0}, U16(41), U16(512), U32(0x02000000), U16(8)}), false, true},
        {"behind an owner with a length byte of 0x40",
         Cat({Header(1, 1, 0, 1), kQuestion, {0x40, 0xC0, 12}, U16(1), U16(1), U32(60), U16(0), opt}), true, false},
        {"in the answer section", Cat({Header(1, 1, 0, 0), kQuestion, opt}), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Message m;
        EXPECT_EQ(ParseMessage(c.reply.data(), c.reply.size(), m), c.complete);
        EXPECT_EQ(m.Opt().present, c.present);
        if (c.present) {
            // The extended response code is the top byte of the TTL, so 0x02000000 gives 2, even
            // where the record's own data is cut short.
            EXPECT_EQ(m.Opt().ttl >> 24, 2u);
        }
    }
}

// The offset of a record's name leads to the name as a later reader decodes it.
TEST(ReadResourceRecord, OneRecordAtAPosition) {
    // The name takes 14 bytes (1 + 4 + 1 + 7 + 1) and starts at 12, the fixed fields take 10, so
    // the data starts at 36 and ends at 40.
    const Bytes reply = Cat({Bytes(12, 0), Name("host.example"), U16(1), U16(1), U32(60), U16(4), {192, 0, 2, 1}});
    WireReader reader(reply.data(), reply.size());
    ResourceRecord r;
    ASSERT_TRUE(ReadResourceRecord(reader, 12, r));
    EXPECT_EQ(r.owner, 12u);
    EXPECT_EQ(r.rdata, 12u + 14 + 10);
    EXPECT_EQ(r.End(), reply.size());

    // One byte less leaves 39, so the four data bytes no longer fit and the failure shows both in
    // the result and on the reader.
    WireReader cut(reply.data(), reply.size() - 1);
    EXPECT_FALSE(ReadResourceRecord(cut, 12, r));
    EXPECT_TRUE(cut.Failed());
}

}  // namespace
}  // namespace vexor
