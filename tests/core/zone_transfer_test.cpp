// Zone transfers in the core: where an answer ends (AXFR, IXFR), the IXFR request and the class
// of the question, the question row, and records as zone-file lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output_log.h"
#include "present/zone_text.h"
#include "query/exchange_rows.h"
#include "text/text_encoding.h"
#include "wire/message.h"
#include "wire/query_builder.h"
#include "wire/transfer_progress.h"

namespace vexor {
namespace {

// A reply written by hand: header, the question "example.", then answer records owned by the
// question's name (a pointer to it). A record is {type, rdata}.
struct Rr {
    uint16_t type;
    std::vector<uint8_t> rdata;
};

std::vector<uint8_t> Soa(uint32_t serial) {
    std::vector<uint8_t> d = {0, 0};  // two root names
    for (int shift = 24; shift >= 0; shift -= 8) d.push_back(static_cast<uint8_t>(serial >> shift));
    d.resize(22, 0);
    return d;
}
const Rr kA{1, {192, 0, 2, 1}};
Rr SoaRr(uint32_t serial) { return {6, Soa(serial)}; }

std::vector<uint8_t> Reply(const std::vector<Rr>& answers, uint8_t rcode = 0, uint16_t qtype = 252) {
    std::vector<uint8_t> m = {0x12, 0x34, 0x84, rcode, 0, 1, 0, static_cast<uint8_t>(answers.size()), 0, 0, 0, 0};
    m.insert(m.end(), {7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 0});
    m.insert(m.end(), {static_cast<uint8_t>(qtype >> 8), static_cast<uint8_t>(qtype), 0, 1});
    for (const Rr& rr : answers) {
        m.insert(m.end(), {0xC0, 12, static_cast<uint8_t>(rr.type >> 8), static_cast<uint8_t>(rr.type), 0, 1, 0, 0, 0x0E,
                           0x10, static_cast<uint8_t>(rr.rdata.size() >> 8), static_cast<uint8_t>(rr.rdata.size())});
        m.insert(m.end(), rr.rdata.begin(), rr.rdata.end());
    }
    return m;
}

using Step = TransferProgress::Step;

// Each case: the answer's messages, the step after each, and the records counted at the end.
TEST(TransferProgress, WhereTheAnswerEnds) {
    struct Case {
        const char* what;
        uint16_t type;
        std::vector<std::vector<Rr>> messages;
        std::vector<Step> steps;
        size_t records;
        bool wholeZone;
        size_t closingSoa;
    };
    const size_t none = static_cast<size_t>(-1);
    const Case cases[] = {
        {"AXFR in one message", 252, {{SoaRr(5), kA, kA, SoaRr(5)}}, {Step::Done}, 4, true, 3},
        {"AXFR over three messages", 252, {{SoaRr(5), kA}, {kA}, {kA, SoaRr(5)}}, {Step::More, Step::More, Step::Done}, 5,
         true, 4},
        {"AXFR of a zone of its SOA alone", 252, {{SoaRr(5)}, {SoaRr(5)}}, {Step::More, Step::Done}, 2, true, 1},
        {"AXFR that does not begin with a SOA", 252, {{kA, SoaRr(5)}}, {Step::NoSoa}, 1, false, none},
        {"records after the closing SOA", 252, {{SoaRr(5), kA, SoaRr(5), kA}}, {Step::Malformed}, 3, true, 2},
        {"IXFR: up to date", 251, {{SoaRr(7)}}, {Step::Done}, 1, false, none},
        // SOA 7, then (old 5, deletions, new 6, additions), (old 6, ..., new 7, ...), then 7 once
        // more: the new serial in an even place does not end it, in an odd place it does.
        {"IXFR of two changes",
         251,
         {{SoaRr(7), SoaRr(5), kA, SoaRr(6), kA}, {SoaRr(6), SoaRr(7), kA}, {SoaRr(7)}},
         {Step::More, Step::More, Step::Done},
         9,
         false,
         none},
        {"IXFR answered with the whole zone", 251, {{SoaRr(7), kA}, {kA, SoaRr(7)}}, {Step::More, Step::Done}, 4, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferProgress progress(c.type);
        std::vector<std::vector<uint8_t>> bytes;
        Message message;
        size_t total = 0;
        for (size_t i = 0; i < c.messages.size(); ++i) {
            bytes.push_back(Reply(c.messages[i], 0, c.type));
            total += bytes.back().size();
            ParseMessage(bytes.back().data(), bytes.back().size(), message);
            EXPECT_EQ(progress.Take(message), c.steps[i]) << "message " << i;
        }
        EXPECT_EQ(progress.Records(), c.records);
        EXPECT_EQ(progress.Messages(), c.messages.size());
        EXPECT_EQ(progress.Bytes(), total);
        EXPECT_EQ(progress.WholeZone(), c.wholeZone);
        EXPECT_EQ(progress.ClosingSoaIndex(), c.closingSoa);
    }
}

TEST(TransferProgress, ResponseCodes) {
    Message message;
    const std::vector<uint8_t> refused = Reply({}, 5);
    ParseMessage(refused.data(), refused.size(), message);
    TransferProgress first(252);
    EXPECT_EQ(first.Take(message), Step::Refused);

    const std::vector<uint8_t> start = Reply({SoaRr(1), kA});
    TransferProgress later(252);
    ParseMessage(start.data(), start.size(), message);
    EXPECT_EQ(later.Take(message), Step::More);
    const std::vector<uint8_t> failed = Reply({}, 2);
    ParseMessage(failed.data(), failed.size(), message);
    EXPECT_EQ(later.Take(message), Step::Failed);

    // A message cut short cannot be counted.
    std::vector<uint8_t> cut = Reply({SoaRr(1), kA});
    cut.resize(cut.size() - 2);
    ParseMessage(cut.data(), cut.size(), message);
    TransferProgress broken(252);
    EXPECT_EQ(broken.Take(message), Step::Malformed);
}

// The class goes into every question; an IXFR request carries the asker's SOA in the authority
// section, owned by the question's name.
TEST(TransferRequest, ClassAndIxfrSoa) {
    const uint16_t types[] = {16, 1};
    auto chaos = BuildQuery(u"id.server", types, false, 0x1234, 3);
    ASSERT_TRUE(chaos);
    const std::vector<uint8_t> expected = {0x12, 0x34, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0,
                                           2, 'i', 'd', 6, 's', 'e', 'r', 'v', 'e', 'r', 0, 0, 16, 0, 3,
                                           0xC0, 12, 0, 1, 0, 3};
    EXPECT_EQ(*chaos, expected);

    const uint16_t ixfr[] = {251};
    auto message = BuildQuery(u"example", ixfr, false, 0x1234, 1);
    ASSERT_TRUE(message);
    ASSERT_TRUE(AppendIxfrSoa(*message, 0x01020304, 1));
    const std::vector<uint8_t> soa = {0x12, 0x34, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0,
                                      7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 0, 0, 251, 0, 1,
                                      0xC0, 12, 0, 6, 0, 1, 0, 0, 0, 0, 0, 22, 0, 0, 1, 2, 3, 4,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(*message, soa);
    // Only once, and only behind a lone question.
    EXPECT_FALSE(AppendIxfrSoa(*message, 1, 1));
    EXPECT_FALSE(AppendIxfrSoa(*chaos, 1, 1));
}

TEST(QuestionRow, NameClassAndType) {
    const struct {
        std::u16string sent;
        uint16_t klass, type;
        const char* row;
    } cases[] = {
        {u"www.example", 1, 1, "Question: www.example. IN A"},
        {u"www.example.", 1, 16, "Question: www.example. IN TXT"},
        {u"id.server", 3, 16, "Question: id.server. CH TXT"},
        {u"x", 65280, 65280, "Question: x. CLASS65280 TYPE65280"},
        {u"xn--bcher-kva.example", 1, 252, "Question: xn--bcher-kva.example. (b\xc3\xbc" "cher.example) IN AXFR"},
        {u".", 1, 2, "Question: . IN NS"},
        // A typed '<' cannot start a cell.
        {u"a<b>.example", 1, 1, "Question: a\\<b>.example. IN A"},
    };
    for (const auto& c : cases) {
        OutputLog log;
        WriteQuestionRow(log, c.sent, c.klass, c.type);
        ASSERT_EQ(log.Rows().size(), 1u);
        EXPECT_EQ(Utf16ToUtf8(log.Rows()[0].text), c.row);
        EXPECT_EQ(log.Rows()[0].kind, LogProgress);
    }
}

// Records as zone-file lines: each type's own form where it has one, RFC 3597's generic form
// (with TYPEnnn) for the types zone parsers do not take in their own, and for data that does not
// fit its layout.
TEST(ZoneText, RecordLines) {
    const struct {
        Rr rr;
        const char* line;
        const char* data;
    } cases[] = {
        {kA, "example. 3600 IN A 192.0.2.1", "192.0.2.1"},
        {{15, {0, 10, 4, 'm', 'a', 'i', 'l', 0xC0, 12}}, "example. 3600 IN MX 10 mail.example.", "10 mail.example."},
        {{16, {2, 'a', '"', 0}}, "example. 3600 IN TXT \"a\\\"\" \"\"", "\"a\\\"\" \"\""},
        {SoaRr(9), "example. 3600 IN SOA . . 9 0 0 0 0", ". . 9 0 0 0 0"},
        {{48, {1, 1, 3, 8, 0xAB, 0xCD}}, "example. 3600 IN DNSKEY 257 3 8 q80=", "257 3 8 q80="},
        {{10, {1, 2}}, "example. 3600 IN TYPE10 \\# 2 0102", "\\# 2 0102"},
        {{38, {0, 1, 2}}, "example. 3600 IN TYPE38 \\# 3 000102", "\\# 3 000102"},
        {{1, {1, 2, 3}}, "example. 3600 IN TYPE1 \\# 3 010203", "\\# 3 010203"},
        {{4660, {}}, "example. 3600 IN TYPE4660 \\# 0", "\\# 0"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = Reply({c.rr}, 0, 1);
        Message message;
        ASSERT_TRUE(ParseMessage(bytes.data(), bytes.size(), message));
        const ResourceRecord& record = message.Records()[0];
        EXPECT_EQ(ZoneRecordLine(message, record), c.line);
        EXPECT_EQ(ZoneRecordData(message, record), c.data);
    }
}

}  // namespace
}  // namespace vexor
