#include <gtest/gtest.h>

#include <string>

#include "wire/name_encoding.h"
#include "wire/query_builder.h"
#include "codec_test_support.h"

namespace vexor {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::U16;

Bytes Build(std::u16string_view name, std::initializer_list<uint16_t> types, bool recursion = true,
            uint16_t id = 0x1234) {
    const std::vector<uint16_t> list(types);
    auto msg = BuildQuery(name, list, recursion, id);
    EXPECT_TRUE(msg.has_value());
    return msg.value_or(Bytes{});
}

const Bytes kAbCdeF = {2, 'a', 'b', 3, 'c', 'd', 'e', 1, 'f', 0};

TEST(BuildQuery, OneTypeLayout) {
    EXPECT_EQ(Build(u"ab.cde.f", {1}),
              Cat({{0x12, 0x34},                    // ID
                   {0x01, 0x00},                    // RD only
                   U16(1), U16(0), U16(0), U16(0),  // QDCOUNT 1
                   kAbCdeF, U16(1), U16(1)}));      // 26 bytes
}

TEST(BuildQuery, LaterQuestionsPointBackAtTheFirstName) {
    const Bytes msg = Build(u"ab.cde.f", {1, 15, 0xFF01}, false);
    EXPECT_EQ(msg, Cat({{0x12, 0x34}, {0x00, 0x00}, U16(3), U16(0), U16(0), U16(0),
                        kAbCdeF, U16(1), U16(1),
                        {0xC0, 0x0C}, U16(15), U16(1),
                        {0xC0, 0x0C}, {0xFF, 0x01}, U16(1)}));
    EXPECT_EQ(msg.size(), 38u);
}

TEST(BuildQuery, QuestionNameAsTyped) {
    struct Case {
        std::u16string name;
        Bytes qname;
    } cases[] = {
        {u"ab.cde.f.", kAbCdeF},
        {u".", {0}},
        {u"", {0}},
        {u"caf\u00E9", {5, 'c', 'a', 'f', 0xC3, 0xA9, 0}},  // sent as UTF-8, unchanged
        {u"A B", {3, 'A', ' ', 'B', 0}},
        {std::u16string(63, u'x'), Cat({{63}, Bytes(63, 'x'), {0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Narrow(c.name));
        EXPECT_EQ(Build(c.name, {28}), Cat({{0x12, 0x34, 0x01, 0x00}, U16(1), U16(0), U16(0), U16(0), c.qname,
                                            U16(28), U16(1)}));
    }
}

// Names the wire cannot carry are refused, never cut or sent with a bad length byte.
TEST(BuildQuery, RefusesNamesTheWireCannotCarry) {
    const std::vector<uint16_t> a = {1};
    // Four labels of 63, 63, 63 and 61 bytes: 255 bytes in wire form, the most there can be.
    const std::u16string longest = std::u16string(63, u'a') + u"." + std::u16string(63, u'b') + u"." +
                                   std::u16string(63, u'c') + u"." + std::u16string(61, u'd');
    EXPECT_EQ(BuildQuery(longest, a, true, 1)->size(), 12u + 255 + 4);
    EXPECT_EQ(BuildQuery(longest + u".", a, true, 1)->size(), 12u + 255 + 4);
    const struct {
        std::u16string name;
        QueryProblem problem;
    } refused[] = {
        {u"a..b", QueryProblem::EmptyLabel},
        {u".a", QueryProblem::EmptyLabel},
        {u"a.b..", QueryProblem::EmptyLabel},
        {u"..", QueryProblem::EmptyLabel},
        {std::u16string(64, u'x'), QueryProblem::LabelTooLong},
        {u"a." + std::u16string(64, u'x') + u".b", QueryProblem::LabelTooLong},
        {longest + u"d", QueryProblem::NameTooLong},
        {longest + u".e", QueryProblem::NameTooLong},
        {std::u16string(32, u'\u00E9') + u".b", QueryProblem::LabelTooLong},  // 64 bytes of UTF-8
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::Narrow(c.name));
        EXPECT_FALSE(BuildQuery(c.name, a, true, 1).has_value());
        const BuiltQuery built = BuildQueryMessage(c.name, a, true, 1);
        EXPECT_EQ(built.problem, c.problem);
        EXPECT_TRUE(built.message.empty());
    }
    EXPECT_EQ(BuildQueryMessage(longest, a, true, 1).problem, QueryProblem::None);
}

// What the error row says after "Failed to create the query packet: ".
TEST(BuildQuery, ProblemTexts) {
    const std::pair<QueryProblem, const char*> texts[] = {
        {QueryProblem::None, ""},
        {QueryProblem::NoQuestion, "no record type is asked for"},
        {QueryProblem::TooManyQuestions, "more than 65535 questions"},
        {QueryProblem::EmptyLabel, "a label is empty"},
        {QueryProblem::LabelTooLong, "a label is longer than 63 bytes"},
        {QueryProblem::NameTooLong, "the name is longer than 255 bytes"},
        {QueryProblem::TooLong, "the message is longer than 65535 bytes"},
    };
    for (const auto& [problem, text] : texts) EXPECT_STREQ(QueryProblemText(problem), text);
}

TEST(BuildQuery, RefusesNoTypes) {
    const std::vector<uint16_t> none;
    EXPECT_FALSE(BuildQuery(u"example.org", none, true, 1).has_value());
    EXPECT_EQ(BuildQueryMessage(u"example.org", none, true, 1).problem, QueryProblem::NoQuestion);
    // Many types make a message longer than 512 bytes; it is built as it is.
    const std::vector<uint16_t> many(100, 1);
    EXPECT_EQ(BuildQuery(u"example.org", many, true, 1)->size(), 12u + 13 + 4 + 6 * 99);
}

// The ID comes from the system's random source: a run of messages never repeats one ID all
// through, as the low bits of a clock read in a tight loop do.
TEST(BuildQuery, IdIsRandom) {
    const std::vector<uint16_t> a = {1};
    const auto first = BuildQuery(u"example.org", a, true);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), 12u + 13 + 4);
    EXPECT_EQ((*first)[2], 0x01);
    bool differs = false;
    for (int i = 0; i < 16 && !differs; ++i) {
        const auto next = BuildQuery(u"example.org", a, true);
        differs = (*next)[0] != (*first)[0] || (*next)[1] != (*first)[1];
    }
    EXPECT_TRUE(differs);
}

TEST(EncodeName, WritesAtMost256Bytes) {
    uint8_t buffer[300];
    std::fill(std::begin(buffer), std::end(buffer), 0xAA);
    ASSERT_TRUE(EncodeName(std::string(254, 'a'), buffer));
    EXPECT_EQ(buffer[0], 254);
    EXPECT_EQ(buffer[255], 0);
    EXPECT_EQ(buffer[256], 0xAA);
    EXPECT_FALSE(EncodeName(std::string(255, 'a'), buffer));
    // Two dots in a row write a zero length byte and go on.
    ASSERT_TRUE(EncodeName("a..b", buffer));
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{1, 'a', 0, 1, 'b', 0}));
}

}  // namespace
}  // namespace vexor
