#include <gtest/gtest.h>

#include <string>

#include "wire/name_decoding.h"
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

    // Checked without the text: the same failure, and the same length where the name reads whole.
    WireReader reader(c.message.data(), c.message.size());
    const size_t skipped = SkipName(reader, c.position);
    EXPECT_EQ(reader.Failed(), c.malformed);
    if (!c.malformed) {
        EXPECT_EQ(skipped, c.count);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, DecodeNameTable,
    ::testing::Values(
        NameCase{"plain", kPrefix, 12, u"abc.de", 8, false},
        NameCase{"labels then pointer", Cat({kPrefix, {3, 'a', 'b', 'c', 2, 'd', 'e', 0xC0, 0x0C}}), 20,
                 u"abc.de.abc.de", 9, false},
        NameCase{"only a pointer", Cat({kPrefix, {0xC0, 0x0C}}), 20, u"abc.de", 2, false},
        NameCase{"root", {0}, 0, u"", 1, false},
        NameCase{"pointer to a zero byte", Cat({Bytes(13, 0), {3, 'a', 'b', 'c', 0xC0, 0x0C}}), 13, u"abc", 6, false},
        NameCase{"byte 64..191 skipped", {0x40, 1, 'a', 0}, 0, u"a", 4, false},
        NameCase{"later pointers never count",
                 Cat({kPrefix, {1, 'x', 0xC0, 24, 1, 'y', 0xC0, 0x0C}}), 20, u"x.y.abc.de", 4, false},
        // Every byte of a label is its content, shown in presentation form.
        NameCase{"label bytes 0xA9 and 0xFF as decimal escapes", {3, 'a', 0xA9, 0xFF, 0}, 0, u"a\\169\\255", 5, false},
        NameCase{"label byte 0xC0 is content", Cat({kPrefix, {2, 'a', 0xC0, 0xC0, 0x0C}}), 20, u"a\\192.abc.de", 5,
                 false},
        NameCase{"UTF-8 letters in a label", {14, 0xC3, 0xBC, 'n', 0xC3, 0xAF, 'c', 0xC3, 0xB6, 'd', 0xC3, 0xA9, 'x', 'y', 'z', 0},
                 0, u"\u00FCn\u00EFc\u00F6d\u00E9xyz", 16, false},
        NameCase{"zero byte inside a label", {3, 'a', 0, 'b', 0}, 0, u"a\\000b", 5, false},
        NameCase{"dot inside a label", {3, 'a', '.', 'b', 1, 'c', 0}, 0, u"a\\.b.c", 7, false},
        NameCase{"line feed, backslash and tag", {9, '\n', 'a', '\\', '<', '2', '0', '>', 0x7F, 0xC2, 0},
                 0, u"\\010a\\\\\\<20>\\127\\194", 11, false},
        NameCase{"C1 control in UTF-8 escaped", {2, 0xC2, 0x85, 0}, 0, u"\\194\\133", 4, false},
        NameCase{"position beyond the end", {1, 'a', 0}, 7, u"", 1, true},
        NameCase{"labels run past the end", {3, 'a', 'b', 'c', 2, 'd'}, 0, u"abc.d", 6, true},
        NameCase{"pointer beyond the received bytes", {1, 'a', 0xC3, 0xFF}, 0, u"a", 4, true},
        NameCase{"pointer cut in half", {1, 'a', 0xC0}, 0, u"a", 3, true},
        NameCase{"pointer at itself", {0xC0, 0x00}, 0, u"", 2, true},
        NameCase{"pointer into the header", Cat({Bytes(12, 5), {1, 'a', 0xC0, 0x02}}), 12, u"a", 4, true}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return testing::CaseName(info.param.what); });

TEST(DecodeName, LoopsEndAndLongChainsAreCutAt255WireBytes) {
    // a.b.a.b... : each pass through the cycle adds two labels of two wire bytes.
    const Bytes cycle = Cat({Bytes(12, 0), {1, 'a', 0xC0, 16, 1, 'b', 0xC0, 12}});
    char16_t out[kNameChars + 8];
    std::fill(std::begin(out), std::end(out), u'#');
    bool malformed = false;
    EXPECT_EQ(DecodeName(cycle.data(), cycle.size(), 12, out, kNameChars, &malformed), 4u);
    EXPECT_TRUE(malformed);
    const std::u16string text(out);
    EXPECT_EQ(text.size(), 253u);  // 127 labels: 254 wire bytes and the root
    EXPECT_EQ(text.substr(0, 8), u"a.b.a.b.");
    EXPECT_EQ(out[kNameChars], u'#');  // nothing written past the capacity

    // A 63-character label pointing back at itself: three fit in 255 wire bytes, the fourth not.
    Bytes big = Cat({Bytes(12, 0), {63}});
    big.insert(big.end(), 63, 'z');
    big.insert(big.end(), {0xC0, 12});
    EXPECT_EQ(DecodeName(big.data(), big.size(), 12, out, kNameChars, &malformed), 66u);
    EXPECT_TRUE(malformed);
    EXPECT_EQ(std::u16string(out).size(), 191u);

    // A pure pointer loop builds nothing: only the hop cap ends it.
    const Bytes selfLoop = Cat({Bytes(12, 0), {0xC0, 14, 0xC0, 12}});
    EXPECT_EQ(DecodeName(selfLoop.data(), selfLoop.size(), 12, out, kNameChars, &malformed), 2u);
    EXPECT_TRUE(malformed);
    EXPECT_EQ(out[0], 0);

    // A small capacity is respected too.
    const Bytes plain = {3, 'a', 'b', 'c', 2, 'd', 'e', 0};
    char16_t small[5];
    EXPECT_EQ(DecodeName(plain.data(), plain.size(), 0, small, 5, &malformed), 8u);
    EXPECT_TRUE(malformed);
    EXPECT_EQ(std::u16string(small), u"abc.");
}

// SkipName fails exactly where DecodeName does on the limits: pointer hops, wire length, loops.
TEST(SkipName, FailsWhereDecodeNameFails) {
    // A chain of `hops` pointers from offset 12, each to the next, ending at the name "z".
    auto chain = [](size_t hops) {
        Bytes m(12, 0);
        for (size_t i = 0; i < hops; ++i) {
            const size_t next = 12 + 2 * (i + 1);
            m.insert(m.end(), {static_cast<uint8_t>(0xC0 | next >> 8), static_cast<uint8_t>(next)});
        }
        return Cat({m, {1, 'z', 0}});
    };
    // Labels of `lengths` at offset 12, then the root.
    auto labels = [](std::initializer_list<int> lengths) {
        Bytes m(12, 0);
        for (int len : lengths) {
            m.push_back(static_cast<uint8_t>(len));
            m.insert(m.end(), static_cast<size_t>(len), 'q');
        }
        m.push_back(0);
        return m;
    };
    Bytes loop63 = Cat({Bytes(12, 0), {63}});
    loop63.insert(loop63.end(), 63, 'z');
    loop63.insert(loop63.end(), {0xC0, 12});
    const struct {
        const char* what;
        Bytes message;
        bool malformed;
    } cases[] = {
        {"128 pointer hops", chain(kMaxPointerHops), false},
        {"129 pointer hops", chain(kMaxPointerHops + 1), true},
        {"255 wire bytes", labels({63, 63, 63, 61}), false},
        {"256 wire bytes", labels({63, 63, 63, 62}), true},
        {"label of 63 pointing at itself", loop63, true},
        {"two names pointing at each other", Cat({Bytes(12, 0), {1, 'a', 0xC0, 16, 1, 'b', 0xC0, 12}}), true},
        {"pointer loop without labels", Cat({Bytes(12, 0), {0xC0, 14, 0xC0, 12}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char16_t out[kNameChars];
        bool malformed = false;
        const size_t count = DecodeName(c.message.data(), c.message.size(), 12, out, kNameChars, &malformed);
        EXPECT_EQ(malformed, c.malformed);
        WireReader reader(c.message.data(), c.message.size());
        const size_t skipped = SkipName(reader, 12);
        EXPECT_EQ(reader.Failed(), c.malformed);
        if (!c.malformed) {
            EXPECT_EQ(skipped, count);
        }
    }

    // Whether a length byte of 64..191 stands where the name is written (behind a pointer it does
    // not count).
    const Bytes odd = Cat({Bytes(12, 0), {0x40, 1, 'a', 0, 1, 'b', 0xC0, 12}});  // 12: odd byte, "a"; 16: b + pointer
    for (const auto& [position, plain] : {std::pair<size_t, bool>{12, false}, {16, true}}) {
        WireReader reader(odd.data(), odd.size());
        bool plainLengths = !plain;
        SkipName(reader, position, &plainLengths);
        EXPECT_FALSE(reader.Failed());
        EXPECT_EQ(plainLengths, plain) << position;
    }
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

    // The same name with every byte escaped still fits the buffer.
    for (uint8_t& b : wire) {
        if (b == 'q') b = 0x01;
    }
    EXPECT_EQ(DecodeName(wire.data(), wire.size(), 0, out, kNameChars, &malformed), 255u);
    EXPECT_FALSE(malformed);
    EXPECT_EQ(std::u16string(out).size(), 250u * 4 + 3);
}

// Labels are read sixteen bytes a step where the message goes on that far: every length around a
// step, a byte to escape at either side of a step's edge, the name at the message's very end or
// followed by more bytes.
TEST(DecodeName, LabelsOfEveryLengthAroundTheWideSteps) {
    for (size_t length : {1, 2, 15, 16, 17, 31, 32, 33, 48, 63}) {
        for (size_t at : {size_t{0}, size_t{14}, size_t{15}, size_t{16}, length - 1, size_t{999}}) {
            for (uint8_t special : {uint8_t{'.'}, uint8_t{0x7F}}) {
                for (bool atEnd : {true, false}) {
                    Bytes label(length, 'k');
                    std::string text(length, 'k');
                    if (at < length) {
                        label[at] = special;
                        text.replace(at, 1, special == '.' ? "\\." : "\\127");
                    }
                    Bytes message = Cat({{static_cast<uint8_t>(length)}, label, {2, 'n', 'z', 0}});
                    if (!atEnd) message.insert(message.end(), 40, 'x');
                    char16_t out[kNameChars];
                    bool malformed = true;
                    EXPECT_EQ(DecodeName(message.data(), message.size(), 0, out, kNameChars, &malformed), length + 5);
                    EXPECT_FALSE(malformed);
                    EXPECT_EQ(testing::Narrow(out), text + ".nz") << length << " " << at << " " << atEnd;
                }
            }
        }
    }
}

TEST(DecodeCharString, PresentationTextAndCountsTheLengthByte) {
    struct Case {
        Bytes wire;
        std::u16string text;
        size_t count;
        bool malformed;
    } cases[] = {
        {{0}, u"", 1, false},
        {{3, 'a', 0xA9, 'b'}, u"a\\169b", 4, false},
        {{3, 'a', 0, 'z'}, u"a\\000z", 4, false},  // a zero byte is content
        {{4, 'a', '.', '\\', '<'}, u"a.\\\\\\<", 5, false},
        {{4, 0xE2, 0x82, 0xAC, '\n'}, u"\u20AC\\010", 5, false},
        {{3, 0xE2, 0x80, 0xA8}, u"\\226\\128\\168", 4, false},  // U+2028 would break the line
        {{5, 'a', 'b'}, u"ab", 6, true},      // runs past the end: what was there
        {{}, u"", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Narrow(c.text));
        WireReader reader(c.wire.data(), c.wire.size());
        char16_t out[kNameChars];
        EXPECT_EQ(DecodeCharString(reader, 0, out, kNameChars), c.count);
        EXPECT_EQ(testing::Narrow(out), testing::Narrow(c.text));
        EXPECT_EQ(reader.Failed(), c.malformed);
        WireReader again(c.wire.data(), c.wire.size());
        std::u16string appended = u"x";
        EXPECT_EQ(AppendCharString(again, 0, appended), c.count);
        EXPECT_EQ(testing::Narrow(appended), "x" + testing::Narrow(c.text));
    }
    Bytes full = {255};
    full.insert(full.end(), 255, 0x80);
    WireReader reader(full.data(), full.size());
    char16_t out[kNameChars];
    EXPECT_EQ(DecodeCharString(reader, 0, out, kNameChars), 256u);
    EXPECT_EQ(std::u16string(out).size(), 255u * 4);
    char16_t small[42];
    EXPECT_EQ(DecodeCharString(reader, 0, small, 42), 256u);  // cut to the capacity, never inside an escape
    EXPECT_EQ(std::u16string(small), std::u16string(small).substr(0, 40));
    EXPECT_EQ(std::u16string(small).size(), 40u);
}

}  // namespace
}  // namespace vexor
