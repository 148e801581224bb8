#include <gtest/gtest.h>

#include <string>

#include "codec/name_decoding.h"
#include "codec_test_support.h"

namespace vexor {
namespace {

using testing::Bytes;
using testing::Cat;

struct NameCase {
    const char* what;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }
    Bytes message;
    size_t position;
    std::u16string text;
    size_t count;
    bool malformed;
};

// Offset 12 holds "abc.de" in every message below unless it says otherwise.
const Bytes kPrefix = Cat({Bytes(12, 0), {3, 'a', 'b', 'c', 2, 'd', 'e', 0}});  // 12..19

class DecodeNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(DecodeNameTable, TextCountAndFailure) {
    const NameCase& c = GetParam();
    char16_t out[kNameChars];
    std::fill(std::begin(out), std::end(out), u'#');
    bool malformed = false;
    const size_t count = DecodeName(c.message.data(), c.message.size(), c.position, out, kNameChars, &malformed);
    EXPECT_EQ(testing::Narrow(out), testing::Narrow(c.text));
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(malformed, c.malformed);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DecodeNameTable,
    ::testing::Values(
        NameCase{"plain", kPrefix, 12, u"abc.de", 8, false},
        NameCase{"labels then pointer", Cat({kPrefix, {3, 'a', 'b', 'c', 2, 'd', 'e', 0xC0, 0x0C}}), 20,
                 u"abc.de.abc.de", 9, false},
        NameCase{"only a pointer", Cat({kPrefix, {0xC0, 0x0C}}), 20, u"abc.de", 2, false},
        NameCase{"root", {0}, 0, u"", 1, false},
        NameCase{"pointer to a zero byte", Cat({Bytes(6, 0), {3, 'a', 'b', 'c', 0xC0, 0x05}}), 6, u"abc", 6, false},
        NameCase{"byte 64..191 skipped", {0x40, 1, 'a', 0}, 0, u"a", 4, false},
        NameCase{"later pointers never count",
                 Cat({kPrefix, {1, 'x', 0xC0, 24, 1, 'y', 0xC0, 0x0C}}), 20, u"x.y.abc.de", 4, false},
        NameCase{"label byte 0xA9 becomes U+00A9", {2, 'a', 0xA9, 0}, 0, u"a\u00A9", 4, false},
        // The label still due carries over: the byte 3 at 12 is its last character, then
        // 'a' 'b' 'c' (97..99) are skipped as bytes 64..191, and "de" is a label again.
        NameCase{"label byte 0xC0 is a pointer", Cat({kPrefix, {2, 'a', 0xC0, 0x0C}}), 20, u"a\x03.de", 4, false},
        NameCase{"zero byte ends a label", {3, 'a', 0, 'b', 0}, 0, u"", 3, false},
        NameCase{"position beyond the end", {1, 'a', 0}, 7, u"", 1, true},
        NameCase{"labels run past the end", {3, 'a', 'b', 'c', 2, 'd'}, 0, u"abc.", 7, true},
        NameCase{"pointer beyond the received bytes", {1, 'a', 0xC3, 0xFF}, 0, u"a", 4, true},
        NameCase{"pointer cut in half", {1, 'a', 0xC0}, 0, u"a", 3, true},
        NameCase{"pointer at itself", {0xC0, 0x00}, 0, u"", 2, true}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return testing::CaseName(info.param.what); });

TEST(DecodeName, LoopsEndAndLongChainsAreCutAt255) {
    // a.b.a.b... : each pass through the cycle builds four characters.
    const Bytes cycle = {1, 'a', 0xC0, 0x04, 1, 'b', 0xC0, 0x00};
    char16_t out[kNameChars + 8];
    std::fill(std::begin(out), std::end(out), u'#');
    bool malformed = false;
    EXPECT_EQ(DecodeName(cycle.data(), cycle.size(), 0, out, kNameChars, &malformed), 4u);
    EXPECT_TRUE(malformed);
    const std::u16string text(out);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 8), u"a.b.a.b.");
    EXPECT_EQ(out[kNameChars], u'#');  // nothing written past the capacity

    // A 63-character label pointing back at itself: text grows past 255 and is cut.
    Bytes big = {63};
    big.insert(big.end(), 63, 'z');
    big.insert(big.end(), {0xC0, 0x00});
    EXPECT_EQ(DecodeName(big.data(), big.size(), 0, out, kNameChars, &malformed), 66u);
    EXPECT_TRUE(malformed);
    EXPECT_EQ(std::u16string(out).size(), 255u);

    // A pure pointer loop builds nothing: only the hop cap ends it.
    const Bytes selfLoop = {0xC0, 0x02, 0xC0, 0x00};
    EXPECT_EQ(DecodeName(selfLoop.data(), selfLoop.size(), 0, out, kNameChars, &malformed), 2u);
    EXPECT_TRUE(malformed);
    EXPECT_EQ(out[0], 0);

    // A small capacity is respected too.
    const Bytes plain = {3, 'a', 'b', 'c', 2, 'd', 'e', 0};
    char16_t small[5];
    EXPECT_EQ(DecodeName(plain.data(), plain.size(), 0, small, 5, &malformed), 8u);
    EXPECT_TRUE(malformed);
    EXPECT_EQ(std::u16string(small), u"abc.");
}

TEST(DecodeName, LongestLegalNameFits) {
    // Four labels of 63, 63, 63 and 61 characters: 255 wire bytes, 253 characters of text.
    Bytes wire;
    for (int len : {63, 63, 63, 61}) {
        wire.push_back(static_cast<uint8_t>(len));
        wire.insert(wire.end(), len, 'q');
    }
    wire.push_back(0);
    ASSERT_EQ(wire.size(), 255u);
    char16_t out[kNameChars];
    bool malformed = true;
    EXPECT_EQ(DecodeName(wire.data(), wire.size(), 0, out, kNameChars, &malformed), 255u);
    EXPECT_FALSE(malformed);
    EXPECT_EQ(std::u16string(out).size(), 253u);
}

TEST(DecodeCharString, WidensWithSignAndCountsTheLengthByte) {
    struct Case {
        Bytes wire;
        std::u16string text;
        size_t count;
        bool malformed;
    } cases[] = {
        {{0}, u"", 1, false},
        {{3, 'a', 0xA9, 'b'}, u"a\uFFA9b", 4, false},
        {{2, 'a', 0, 'z'}, u"a", 3, false},  // a zero byte ends the text, not the count
        {{5, 'a', 'b'}, u"ab", 6, true},      // runs past the end: what was there
        {{}, u"", 1, true},
    };
    for (const Case& c : cases) {
        WireReader reader(c.wire.data(), c.wire.size());
        char16_t out[256];
        EXPECT_EQ(DecodeCharString(reader, 0, out, 256), c.count);
        EXPECT_EQ(std::u16string(out), c.text);
        EXPECT_EQ(reader.Failed(), c.malformed);
    }
    Bytes full = {255};
    full.insert(full.end(), 255, 0x80);
    WireReader reader(full.data(), full.size());
    char16_t out[256];
    EXPECT_EQ(DecodeCharString(reader, 0, out, 256), 256u);
    EXPECT_EQ(std::u16string(out), std::u16string(255, u'\uFF80'));
    char16_t small[42];
    EXPECT_EQ(DecodeCharString(reader, 0, small, 42), 256u);  // cut to the capacity
    EXPECT_EQ(std::u16string(small).size(), 41u);
}

}  // namespace
}  // namespace vexor
