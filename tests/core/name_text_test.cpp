// Typed names in presentation form: how they are read, sent and shown, and that a name the
// program prints asks for that same name when it is typed back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_test_support.h"
#include "query/query_name.h"
#include "text/text_encoding.h"
#include "wire/idna_name.h"
#include "wire/name_decoding.h"
#include "wire/name_text.h"
#include "wire/presentation_text.h"
#include "wire/query_builder.h"

namespace vexor {
namespace {

using testing::Bytes;

TEST(ReadNameText, EscapesAndDots) {
    struct Case {
        const char* text;
        std::vector<std::string> labels;
        bool absolute;
        bool badEscape;
    };
    const Case cases[] = {
        {"a\\.b.test", {"a.b", "test"}, false, false},
        {"a.b.", {"a", "b"}, true, false},
        {"a\\.", {"a."}, false, false},  // an escaped final dot is part of the label
        {".", {}, true, false},
        {"", {}, false, false},
        {"a..b", {"a", "", "b"}, false, false},
        {"..", {"", ""}, true, false},
        {"\\000\\255\\046.x", {std::string("\0\xFF.", 3), "x"}, false, false},
        {"\\\\\\<\\\"\\a", {"\\<\"a"}, false, false},
        {"\\\xC3\xA9x", {"\xC3\xA9x"}, false, false},  // an escaped character with all its bytes
        {"tail\\", {"tail\\"}, false, true},
        {"\\256.x", {"\\256", "x"}, false, true},
        {"\\25", {"\\25"}, false, true},
        {"\\2a5", {"\\2a5"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NameLabels name = ReadNameText(c.text);
        EXPECT_EQ(name.labels, c.labels);
        EXPECT_EQ(name.absolute, c.absolute);
        EXPECT_EQ(name.badEscape, c.badEscape);
    }
}

// The typed name's escapes decide the labels on the wire; a bad escape sends nothing.
TEST(ReadNameText, EscapedNamesOnTheWire) {
    const std::vector<uint16_t> a = {1};
    struct Case {
        std::u16string typed;
        Bytes qname;
    } cases[] = {
        {u"a\\.b.test", {3, 'a', '.', 'b', 4, 't', 'e', 's', 't', 0}},
        {u"a\\.b.test.", {3, 'a', '.', 'b', 4, 't', 'e', 's', 't', 0}},
        {u"\\000\\\\.x", {2, 0, '\\', 1, 'x', 0}},
        {u"\\<R>", {3, '<', 'R', '>', 0}},
        {std::u16string(63, u'x') + u"\\.", Bytes()},  // 64 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.typed));
        const BuiltQuery built = BuildQueryMessage(c.typed, a, true, 1);
        if (c.qname.empty()) {
            EXPECT_EQ(built.problem, QueryProblem::LabelTooLong);
            continue;
        }
        ASSERT_EQ(built.problem, QueryProblem::None);
        EXPECT_EQ(Bytes(built.message.begin() + 12, built.message.end() - 4), c.qname);
    }
    for (const char16_t* bad : {u"tail\\", u"\\256.x", u"a\\1"}) {
        EXPECT_EQ(BuildQueryMessage(bad, a, true, 1).problem, QueryProblem::BadEscape);
        EXPECT_FALSE(BuildQuery(bad, a, true, 1).has_value());
    }
    EXPECT_STREQ(QueryProblemText(QueryProblem::BadEscape), "a backslash escapes nothing or \\DDD is above 255");
}

// Received names with every kind of byte: the text the program prints for each, typed back
// (through the IDNA step, as a typed name goes), asks for the very same labels.
TEST(ReadNameText, PrintedNamesAskTheSameName) {
    const Bytes names[] = {
        {3, 'a', '.', 'b', 4, 't', 'e', 's', 't', 0},
        {2, '\\', '<', 3, 'R', '>', ' ', 0},
        {4, 0, '\n', 0x7F, 0xFF, 1, '"', 0},
        {2, 0xC2, 0x85, 3, 0xE2, 0x80, 0xA8, 0},  // control and line separator characters
        {1, '.', 0},
        {0},
    };
    const std::vector<uint16_t> a = {1};
    for (const Bytes& wire : names) {
        Bytes message(12, 0);
        message.insert(message.end(), wire.begin(), wire.end());
        char16_t printed[kNameChars];
        size_t chars = 0;
        WireReader reader(message.data(), message.size());
        DecodeName(reader, 12, printed, kNameChars, &chars);
        ASSERT_FALSE(reader.Failed());
        const std::u16string typed(printed, chars);
        SCOPED_TRACE(Utf16ToUtf8(typed));
        const AsciiName ascii = ToAsciiName(typed);
        ASSERT_TRUE(ascii.ok);
        const BuiltQuery built = BuildQueryMessage(ascii.name, a, true, 1);
        ASSERT_EQ(built.problem, QueryProblem::None);
        EXPECT_EQ(Bytes(built.message.begin() + 12, built.message.end() - 4), wire);
        // The title shows the typed name in that same form.
        EXPECT_EQ(TypedNameText(typed), typed);
    }
}

// International names are still converted; a label that spells its bytes with escapes is not.
TEST(ReadNameText, InternationalLabelsBesideEscapes) {
    struct Case {
        const char* typed;
        const char* sent;
    } cases[] = {
        {"b\xC3\xBC" "cher.example", "xn--bcher-kva.example"},
        {"b\xC3\xBC" "cher.a\\.b.example.", "xn--bcher-kva.a\\.b.example."},
        {"B\xC3\x9C" "CHER.\\066.example", "xn--bcher-kva.\\066.example"},
        {"caf\\195\\169.x", "caf\\195\\169.x"},  // bytes, not characters: sent as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const AsciiName ascii = ToAsciiName(Utf8ToUtf16(c.typed));
        ASSERT_TRUE(ascii.ok);
        EXPECT_EQ(Utf16ToUtf8(ascii.name), c.sent);
    }
    EXPECT_FALSE(ToAsciiName(u"caf\u00e9\u2615.a\\.b").ok);
}

// A name ending in a lone backslash gets no reverse suffix: the backslash would escape its dot.
TEST(ReadNameText, ReverseSuffixAfterABackslash) {
    EXPECT_EQ(QueryNameWithSuffix(u"1\\\\", ReverseLookup::IPv4), u"1\\\\.in-addr.arpa.");
    EXPECT_EQ(QueryNameWithSuffix(u"1\\", ReverseLookup::IPv4), u"1\\");
    EXPECT_EQ(BuildQueryMessage(QueryNameWithSuffix(u"1\\", ReverseLookup::IPv6), std::vector<uint16_t>{12}, true, 1)
                  .problem,
              QueryProblem::BadEscape);
}

// Arguments keep every byte: what is not UTF-8 becomes \DDD, so that it is shown and asked as it is.
TEST(ReadNameText, ArgumentBytes) {
    EXPECT_EQ(NameTextFromBytes("caf\xE9\xFF.x"), u"caf\\233\\255.x");
    EXPECT_EQ(NameTextFromBytes("caf\xC3\xA9\x0A"), u"caf\u00e9\n");
    EXPECT_EQ(ShownText("a'\n\xFF<b\\"), "a'\\010\\255\\<b\\\\");
}

}  // namespace
}  // namespace vexor
