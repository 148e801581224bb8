#include <gtest/gtest.h>

#include <string>

#include "codec/name_encoding.h"
#include "codec/query_builder.h"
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

TEST(BuildQuery, QuestionNameEndsAtTheFirstEmptyLabel) {
    struct Case {
        std::u16string name;
        Bytes qname;
    } cases[] = {
        {u"ab.cde.f.", kAbCdeF},
        {u"a..b", {1, 'a', 0}},
        {u".a", {0}},
        {u".", {0}},
        {u"", {0}},
        {u"caf\u00E9", {5, 'c', 'a', 'f', 0xC3, 0xA9, 0}},  // sent as UTF-8, unchanged
        {u"A B", {3, 'A', ' ', 'B', 0}},
        {std::u16string(64, u'x'), Cat({{0x40}, Bytes(64, 'x'), {0}})},  // no 63-octet limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Narrow(c.name));
        EXPECT_EQ(Build(c.name, {28}), Cat({{0x12, 0x34, 0x01, 0x00}, U16(1), U16(0), U16(0), U16(0), c.qname,
                                            U16(28), U16(1)}));
    }
}

TEST(BuildQuery, RefusesNoTypesAndNamesBeyondTheBuffer) {
    const std::vector<uint16_t> none;
    const std::vector<uint16_t> a = {1};
    EXPECT_FALSE(BuildQuery(u"example.org", none, true, 1).has_value());
    // 254 bytes fit without a final dot, 255 with one; one more is refused.
    EXPECT_EQ(BuildQuery(std::u16string(254, u'a'), a, true, 1)->size(), 12u + 256 + 4);
    EXPECT_EQ(BuildQuery(std::u16string(254, u'a') + u".", a, true, 1)->size(), 12u + 256 + 4);
    EXPECT_FALSE(BuildQuery(std::u16string(255, u'a'), a, true, 1).has_value());
    EXPECT_FALSE(BuildQuery(std::u16string(255, u'a') + u".", a, true, 1).has_value());
    // Measured in UTF-8 bytes: 128 two-byte characters are 256 bytes.
    EXPECT_FALSE(BuildQuery(std::u16string(128, u'\u00E9'), a, true, 1).has_value());
    // Many types make a message longer than 512 bytes; it is built as it is.
    const std::vector<uint16_t> many(100, 1);
    EXPECT_EQ(BuildQuery(u"example.org", many, true, 1)->size(), 12u + 13 + 4 + 6 * 99);
}

TEST(BuildQuery, IdComesFromTheClock) {
    const std::vector<uint16_t> a = {1};
    const auto msg = BuildQuery(u"example.org", a, true);
    ASSERT_TRUE(msg.has_value());
    EXPECT_EQ(msg->size(), 12u + 13 + 4);
    EXPECT_EQ((*msg)[2], 0x01);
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
