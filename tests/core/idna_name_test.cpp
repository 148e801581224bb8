// Typed names to their IDNA form, and received A-labels shown with their Unicode form.
#include <gtest/gtest.h>

#include "wire/idna_name.h"
#include "text/text_encoding.h"

namespace vexor {
namespace {

struct ToAsciiCase {
    const char* label;
    const char* typed;  // UTF-8
    bool ok;
    const char* sent;   // when ok
};

class ToAsciiNameTest : public ::testing::TestWithParam<ToAsciiCase> {};

TEST_P(ToAsciiNameTest, Converts) {
    const ToAsciiCase& c = GetParam();
    const AsciiName a = ToAsciiName(Utf8ToUtf16(c.typed));
    EXPECT_EQ(a.ok, c.ok);
    if (c.ok) {
        EXPECT_EQ(Utf16ToUtf8(a.name), c.sent);
        EXPECT_TRUE(a.problem.empty());
    } else {
        EXPECT_FALSE(a.problem.empty());  // the reason shown to the user
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ToAsciiNameTest,
    ::testing::Values(
        // ASCII is sent exactly as typed: no case folding, no checks (underscores, empty labels).
        ToAsciiCase{"ascii", "WWW.Vexor.test", true, "WWW.Vexor.test"},
        ToAsciiCase{"ascii_odd", "_sip._udp..x-.", true, "_sip._udp..x-."},
        ToAsciiCase{"german", "b\xc3\xbc" "cher.example", true, "xn--bcher-kva.example"},
        // The UTS #46 mapping folds case; the final dot stays.
        ToAsciiCase{"german_upper", "B\xc3\x9c" "CHER.example.", true, "xn--bcher-kva.example."},
        // Non-transitional: the final sigma is kept, not mapped to a plain sigma (xn--nxasmq6b).
        ToAsciiCase{"greek_final_sigma", "\xce\xb2\xcf\x8c\xce\xbb\xce\xbf\xcf\x82.com", true, "xn--nxasmm1c.com"},
        ToAsciiCase{"emoji_refused", "caf\xc3\xa9\xe2\x98\x95.example", false, ""},
        // 55 letters and a u-umlaut give exactly 63 bytes; one letter more does not fit a label.
        ToAsciiCase{"label_63", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xc3\xbc.example", true,
                    "xn--aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-8yf.example"},
        ToAsciiCase{"label_64_refused", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xc3\xbc.example", false, ""},
        ToAsciiCase{"ascii_label_too_long_beside_unicode",
                    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.\xc3\xbc", false, ""}),
    [](const ::testing::TestParamInfo<ToAsciiCase>& info) { return std::string(info.param.label); });

TEST(AppendUnicodeForm, OnlyForALabelsThatDecodeToValidNames) {
    struct Case {
        const char16_t* received;
        const char* shown;  // UTF-8 appended after the name
    };
    const Case cases[] = {
        {u"xn--bcher-kva.example", " (b\xc3\xbc" "cher.example)"},
        {u"WWW.XN--BCHER-KVA.example", " (WWW.B\xc3\xbc" "CHER.example)"},  // the received case
        {u"_dmarc.xn--nxasmm1c.com", " (_dmarc.\xce\xb2\xcf\x8c\xce\xbb\xce\xbf\xcf\x82.com)"},
        {u"www.vexor.test", ""},
        {u"", ""},
        // Punycode of a character IDNA2008 refuses (U+2615) decodes, but is no valid name.
        {u"xn--53h.example", ""},
        {u"xn--bcher-kva", " (b\xc3\xbc" "cher)"},
        {u"xn--zz-.example", ""},     // not punycode
        {u"xn--.example", ""},
        {u"xn--bcher-kva.ex ample", ""},   // a space: not a host name
        {u"xn--bcher-kva.<20>x", ""},      // mark-up characters are never repeated
        {u"xn--bcher-kva.\u00e9", ""},     // a received byte 0xE9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.received));
        std::u16string out = u"before:";
        AppendUnicodeForm(out, c.received);
        EXPECT_EQ(Utf16ToUtf8(out), std::string("before:") + c.shown);
    }
}

}  // namespace
}  // namespace vexor
