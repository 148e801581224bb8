/*
 * Checks the zone-file text of record types that have a field-by-field layout, and the pieces that
 * text is built from: base64 and hex blobs, their wrapping into lines, and the DNSKEY key tag.
 * Table rows decode readable input with FromBase64 or FromHex, format it behind a fixed message
 * start, and compare with text that Lines wraps where a blob is long. A second table feeds the
 * same test with data that breaks its layout and must come out in the generic form. The blob and
 * key tag tests compare the code under test with simple, slow counterparts written here, so these
 * helpers must stay independent of it.
 */
#include <gtest/gtest.h>

#include <string>

#include "present/blob_text.h"
#include "present/dnssec_values.h"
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

// Test input written as in the RFCs' examples.
Bytes FromBase64(std::string_view text) {
    // The position of a character in this string is its six-bit value, so the order must not
    // change.
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes out;
    // Bits collect at the low end, and old ones are shifted out at the top. The type is unsigned
    // so that this is well defined for input of any length.
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const size_t v = kAlphabet.find(c);
        if (v == std::string::npos) continue;  // padding and blanks
        buffer = buffer << 6 | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(buffer >> bits));
        }
    }
    // Fewer than eight leftover bits are dropped. "AA==" holds 12 bits, which make one byte and
    // four bits of filling.
    return out;
}

// Pairs up hex digits of either case and skips all other characters. A last digit without a
// partner is dropped silently, so test input needs an even number of digits.
Bytes FromHex(std::string_view text) {
    Bytes out;
    // The high digit waiting for its partner, or -1 when the next digit starts a new byte. Zero
    // cannot serve as the mark because it is a valid digit.
    int half = -1;
    for (char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) continue;
        if (half < 0) {
            half = v;
        } else {
            // For "2B" the waiting digit is 2 and v is 11, so the byte is 2 << 4 | 11 = 43.
            out.push_back(static_cast<uint8_t>(half << 4 | v));
            half = -1;
        }
    }
    return out;
}

// A long field on continuation lines of 64 characters.
std::u16string Lines(std::string_view text) {
    // The break comes before every piece, the first one too, so the result fits directly behind
    // the fields that precede a wrapped blob. Empty text gives no line at all. 96 hex digits, as
    // in the ZONEMD row, give one line of 64 and one of 32.
    std::u16string out;
    for (size_t i = 0; i < text.size(); i += 64) {
        out.append(u"\n<45>");
        // Widening one char at a time is enough because the blobs are plain ASCII.
        for (char c : text.substr(i, 64)) out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

// One row for either table below. The label names the test through CaseName, so labels must stay
// distinct within a table.
struct LayoutCase {
    const char* what;
    // Found by GoogleTest through argument-dependent lookup; a failing row is then shown by its
    // label.
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }
    uint16_t type;
    Bytes rdata;
    std::u16string text;
};

// RDATA is placed at offset 20 of a message whose offset 12 holds the name "example".
const Bytes kMessageStart = Cat({Bytes(12, 0), Name("example")});
// Points at offset 12, right behind the header-sized run of zeros, where "example" is stored. A
// row that ends a name with it expects that label in the text, as in "relay.example."
const Bytes kPtrExample = {0xC0, 0x0C};

// RDLENGTH is taken from the size of rdata, so this helper cannot describe data that is cut short;
// DataBeyondTheMessage calls the formatter itself for that. The cast means that rdata must stay
// within 65535 bytes.
std::u16string Formatted(uint16_t type, const Bytes& rdata, bool* failed = nullptr) {
    const Bytes message = Cat({kMessageStart, rdata});
    WireReader reader(message.data(), message.size());
    std::u16string out;
    FormatRecordData(type, reader, kMessageStart.size(), static_cast<uint16_t>(rdata.size()), out);
    if (failed != nullptr) *failed = reader.Failed();
    return out;
}

// Shared by two instantiations: Types holds data that parses, FallThrough data that does not. Both
// expect the reader to stay unfailed, since a layout that does not fit is no failure of the
// message.
class RecordLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// The LOC row of RFC 1876 shows how much a row can cover. Latitude 0x89172DD0 less 2^31 is
// 152514000 thousandths of a second, or 42 degrees, 21 minutes and 54 seconds north. Altitude
// 0x988D20 is 9997600 cm, which less the base of 10000000 cm is -24.00 m. The size byte 0x33 means
// 3 * 10^3 cm, hence 30m.
TEST_P(RecordLayoutTable, ZoneFileText) {
    const LayoutCase& c = GetParam();
    // Set to the failing value first, so the last check depends on Formatted having written it.
    bool failed = true;
    EXPECT_EQ(testing::Narrow(Formatted(c.type, c.rdata, &failed)), testing::Narrow(c.text));
    EXPECT_FALSE(failed);
}

// Serves as input and as expectation: FromBase64 turns it into the key bytes, and Lines lays the
// same string out as the text to expect. The KEY and DNSKEY rows share it, and with equal flags,
// protocol and algorithm both get key tag 60485.
const std::string kRfc4034Key =
    "AQOeiiR0GOMYkDshWoSKz9XzfwJr1AYtsmx3TGkJaNXVbfi/2pHm822aJ5iI9BMzNXxeYCmZDRD99WYwYqUSdjMmmAphXdvxegXd/"
    "M5+X7OrzKBaMbCVdFLUUh6DhweJBjEVv5f2wwjM9XzcnOf+EPbtG9DMBmADjFDc2w/rljwvFw==";
// Used by both the SIG and the RRSIG row, whose data and expected text are the same apart from the
// type number.
const std::string kRfc4034Signature =
    "oJB1W6WNGv+ldvQ3WDG0MQkg5IEhjRip8WTrPYGv07h108dUKGMeDPKijVCHX3DDKdfb+v6oB9wfuh3DTJXUAfI/M0zmO/zz8bW0Rznl8O3t"
    "GNazPwQKkRN20XPXV6nwwfoXmJQbsLNrLfkGJ5D6fwFm8nN+6pBzeDQfsS3Ap3o=";
// 64 bytes become 88 base64 characters, more than one line holds, so the row that uses this key
// expects it wrapped.
const Bytes kP256Key = FromBase64(
    "mdsswUyr3DPW132mOi8V9xESWE8jTo0dxCjjnopKl+GqJxpVXckHAeF+KkxLbxILfDLUT0rAK9iUzy1L53eKGQ==");
// The NSEC example of RFC 4034 section 4.3: A MX RRSIG NSEC TYPE1234.
const Bytes kRfc4034Bitmap = Cat({{0x00, 0x06, 0x40, 0x01, 0x00, 0x00, 0x00, 0x03},
                                  {0x04, 0x1B},
                                  Bytes(26, 0),
                                  {0x20}});

// Three rows need some arithmetic. In the NSEC bitmap, window 4 has 26 empty bytes and then 0x20,
// the third bit from the top, so the type is 4 * 256 + 26 * 8 + 2 = 1234. TSIG time is 48 bits
// wide: a high part of 1 and a low part of 2 give 4294967298. In the alpn row escaping happens
// twice, once for the list and once for the text, so one backslash comes out as four and a comma
// gets two in front of it.
INSTANTIATE_TEST_SUITE_P(
    Types, RecordLayoutTable,
    ::testing::Values(
        LayoutCase{"RP", 17, Cat({Name("louie.trantor.umd.edu"), Name("LAM1.people.umd.edu")}),
                   u"louie.trantor.umd.edu. LAM1.people.umd.edu."},
        LayoutCase{"AFSDB", 18, Cat({U16(1), Name("bigbird.toaster.com")}), u"1 bigbird.toaster.com."},
        LayoutCase{"X25", 19, Str("311061700956"), u"\"311061700956\""},
        LayoutCase{"ISDN with a subaddress", 20, Cat({Str("150862028003217"), Str("004")}),
                   u"\"150862028003217\" \"004\""},
        LayoutCase{"RT with a compressed name", 21, Cat({U16(2), Labels("relay"), kPtrExample}), u"2 relay.example."},
        LayoutCase{"NSAP", 22, FromHex("47000580005a0000000001e133ffffff00016100"),
                   u"0x47000580005A0000000001E133FFFFFF00016100"},
        LayoutCase{"SIG", 24,
                   Cat({U16(1), {5, 3}, U32(86400), U32(1048354263), U32(1045762263), U16(2642), Name("example.com"),
                        FromBase64(kRfc4034Signature)}),
                   u"A 5 3 86400 20030322173103 20030220173103 2642 example.com. ; RSASHA1" + Lines(kRfc4034Signature)},
        LayoutCase{"KEY: algorithm and key tag, no key-signing word", 25, Cat({U16(256), {3, 5}, FromBase64(kRfc4034Key)}),
                   u"256 3 5 ; RSASHA1, key tag 60485" + Lines(kRfc4034Key)},
        LayoutCase{"PX", 26, Cat({U16(10), Name("net2.it"), Name("PRMD-net2.ADMD-p400.C-it")}),
                   u"10 net2.it. PRMD-net2.ADMD-p400.C-it."},
        LayoutCase{"GPOS", 27, Cat({Str("-32.6882"), Str("116.8652"), Str("10.0")}),
                   u"\"-32.6882\" \"116.8652\" \"10.0\""},
        LayoutCase{"LOC of RFC 1876", 29, Cat({{0, 0x33, 0x16, 0x13}, U32(0x89172DD0), U32(0x70BE15F0), U32(0x988D20)}),
                   u"42 21 54.000 N 71 6 18.000 W -24.00m 30m 10000m 10m"},
        LayoutCase{"LOC south, east, small sizes", 29,
                   Cat({{0, 0x50, 0x11, 0x00}, U32(0x80000000u - 1), U32(0x80000000u + 3600000), U32(10000050)}),
                   u"0 0 0.001 S 1 0 0.000 E 0.50m 0.05m 0.10m 0m"},
        LayoutCase{"NXT", 30, Cat({Name("medium.foo.tld"), {0x40, 0x01, 0x00, 0x82}}),
                   u"medium.foo.tld. A MX SIG NXT"},
        LayoutCase{"NAPTR: backslashes in the expression are escaped", 35,
                   Cat({U16(100), U16(10), Str(""), Str(""), Str("!^urn:cid:.+@([^\\.]+\\.)(.*)$!\\2!i"), {0}}),
                   u"100 10 \"\" \"\" \"!^urn:cid:.+@([^\\\\.]+\\\\.)(.*)$!\\\\2!i\" ."},
        LayoutCase{"KX", 36, Cat({U16(10), Name("kx.example")}), u"10 kx.example."},
        LayoutCase{"CERT", 37, Cat({U16(1), U16(12345), {8}, {1, 2, 3, 4}}), u"1 12345 8 AQIDBA== ; RSASHA256"},
        LayoutCase{"A6 with a prefix name", 38, Cat({{64}, FromHex("123456789abcdef0"), Name("SUBNET-1.IP6.X-NET")}),
                   u"64 ::1234:5678:9abc:def0 SUBNET-1.IP6.X-NET."},
        LayoutCase{"A6 whole address", 38, Cat({{0}, FromHex("234500c1ca1100011234567890abcdef")}),
                   u"0 2345:c1:ca11:1:1234:5678:90ab:cdef"},
        LayoutCase{"DNAME", 39, Name("example.net"), u"example.net."},
        LayoutCase{"DS of RFC 4034", 43, Cat({U16(60485), {5, 1}, FromHex("2BB183AF5F22588179A53B0A98631FAD1A292118")}),
                   u"60485 5 1 2BB183AF5F22588179A53B0A98631FAD1A292118 ; RSASHA1"},
        LayoutCase{"SSHFP", 44, Cat({{2, 1}, FromHex("123456789abcdef67890123456789abcdef67890")}),
                   u"2 1 123456789ABCDEF67890123456789ABCDEF67890"},
        LayoutCase{"IPSECKEY with an IPv4 gateway", 45,
                   Cat({{10, 1, 2, 192, 0, 2, 38}, FromBase64("AQNRU3mG7TVTO2BkR47usntb102uFJtugbo6BSGvgqt4AQ==")}),
                   u"10 1 2 192.0.2.38 AQNRU3mG7TVTO2BkR47usntb102uFJtugbo6BSGvgqt4AQ=="},
        LayoutCase{"IPSECKEY with no gateway and no key", 45, {10, 0, 0}, u"10 0 0 ."},
        LayoutCase{"IPSECKEY with a named gateway", 45, Cat({{10, 3, 2}, Name("gw.example")}), u"10 3 2 gw.example."},
        LayoutCase{"RRSIG of RFC 4034", 46,
                   Cat({U16(1), {5, 3}, U32(86400), U32(1048354263), U32(1045762263), U16(2642), Name("example.com"),
                        FromBase64(kRfc4034Signature)}),
                   u"A 5 3 86400 20030322173103 20030220173103 2642 example.com. ; RSASHA1" + Lines(kRfc4034Signature)},
        LayoutCase{"RRSIG covering TXT, unknown algorithm", 46,
                   Cat({U16(16), {200, 2}, U32(300), U32(0xFFFFFFFF), U32(0), U16(1), {0}, {0xAB}}),
                   u"TXT 200 2 300 21060207062815 19700101000000 1 . qw=="},
        LayoutCase{"NSEC of RFC 4034", 47, Cat({Name("host.example.com"), kRfc4034Bitmap}),
                   u"host.example.com. A MX RRSIG NSEC TYPE1234"},
        LayoutCase{"DNSKEY of RFC 4034: key tag 60485", 48, Cat({U16(256), {3, 5}, FromBase64(kRfc4034Key)}),
                   u"256 3 5 ; ZSK, RSASHA1, key tag 60485" + Lines(kRfc4034Key)},
        LayoutCase{"DNSKEY key-signing, P-256", 48, Cat({U16(257), {3, 13}, kP256Key}),
                   u"257 3 13 ; KSK, ECDSAP256SHA256, key tag 2371" +
                       Lines("mdsswUyr3DPW132mOi8V9xESWE8jTo0dxCjjnopKl+GqJxpVXckHAeF+KkxLbxILfDLUT0rAK9iUzy1L53eKGQ==")},
        LayoutCase{"DHCID of RFC 4701", 49, FromBase64("AAIBY2/AuCccgoJbsaxcQc9TUapptP69lOjxfNuVAA2kjEA="),
                   u"AAIBY2/AuCccgoJbsaxcQc9TUapptP69lOjxfNuVAA2kjEA="},
        LayoutCase{"NSEC3 of RFC 5155", 50,
                   Cat({{1, 1}, U16(12), {4, 0xAA, 0xBB, 0xCC, 0xDD}, {20},
                        FromHex("174eb2409fe28bcb4887a1836f957f0a8425e27b"),
                        {0x00, 0x07, 0x22, 0x01, 0x00, 0x00, 0x00, 0x02, 0x90}}),
                   u"1 1 12 AABBCCDD 2t7b4g4vsa5smi47k61mv5bv1a22bojr NS SOA MX RRSIG DNSKEY NSEC3PARAM"},
        LayoutCase{"NSEC3 without salt or types", 50, Cat({{1, 0}, U16(0), {0}, {5, 1, 2, 3, 4, 5}}),
                   u"1 0 0 - 04106105"},
        LayoutCase{"NSEC3PARAM", 51, Cat({{1, 0}, U16(12), {4, 0xAA, 0xBB, 0xCC, 0xDD}}), u"1 0 12 AABBCCDD"},
        LayoutCase{"TLSA of RFC 6698", 52,
                   Cat({{0, 0, 1}, FromHex("d2abde240d7cd3ee6b4b28c54df034b97983a1d16e8a410e4561cb106618e971")}),
                   u"0 0 1 D2ABDE240D7CD3EE6B4B28C54DF034B97983A1D16E8A410E4561CB106618E971"},
        LayoutCase{"SMIMEA", 53, {3, 1, 1, 0xAB}, u"3 1 1 AB"},
        LayoutCase{"CDS", 59, Cat({U16(2371), {13, 2}, {0x01, 0x02}}), u"2371 13 2 0102 ; ECDSAP256SHA256"},
        LayoutCase{"CDNSKEY delete", 60, {0, 0, 3, 0, 0}, u"0 3 0 AA== ; key tag 768"},
        LayoutCase{"OPENPGPKEY", 61, {'k', 'e', 'y'}, u"a2V5"},
        LayoutCase{"CSYNC of RFC 7477", 62, Cat({U32(66), U16(3), {0x00, 0x04, 0x60, 0x00, 0x00, 0x08}}),
                   u"66 3 A NS AAAA"},
        LayoutCase{"ZONEMD of RFC 8976", 63,
                   Cat({U32(2018031900), {1, 1},
                        FromHex("c68090d90a7aed716bc459f9340e3d7c1370d4d24b7e2fc3a1ddc0b9a87153b9a9713b3c9ae5cc27777f98b8e730044c")}),
                   u"2018031900 1 1" + Lines("C68090D90A7AED716BC459F9340E3D7C1370D4D24B7E2FC3A1DDC0B9A87153B9A9713B3C9AE5CC27"
                                             "777F98B8E730044C")},
        LayoutCase{"SVCB alias form", 64, Cat({U16(0), Name("foo.example.com")}), u"0 foo.example.com."},
        LayoutCase{"SVCB with the root as target", 64, Cat({U16(1), {0}}), u"1 ."},
        LayoutCase{"SVCB port", 64, Cat({U16(16), Name("foo.example.com"), U16(3), U16(2), U16(53)}),
                   u"16 foo.example.com. port=53"},
        LayoutCase{"SVCB unknown key", 64, Cat({U16(1), Name("foo.example.com"), U16(667), U16(9), {'h', 'e', 'l', 'l', 'o', 0xD2, 'q', 'o', 'o'}}),
                   u"1 foo.example.com. key667=hello\\210qoo"},
        LayoutCase{"SVCB unknown key: blank, semicolon, quote, mark-up", 64,
                   Cat({U16(1), {0}, U16(65000), U16(7), {'a', ' ', 'b', ';', '"', '<', '1'}}),
                   u"1 . key65000=a\\032b\\;\\\"\\<1"},
        LayoutCase{"SVCB ipv6hint", 64,
                   Cat({U16(1), Name("foo.example.com"), U16(6), U16(32), FromHex("20010db8000000000000000000000001"),
                        FromHex("20010db8000000000000000000530001")}),
                   u"1 foo.example.com. ipv6hint=2001:db8::1,2001:db8::53:1"},
        LayoutCase{"SVCB mandatory, alpn, ipv4hint", 64,
                   Cat({U16(16), Name("foo.example.org"), U16(0), U16(4), U16(1), U16(4), U16(1), U16(9), Str("h2"),
                        Str("h3-19"), U16(4), U16(4), {192, 0, 2, 1}}),
                   u"16 foo.example.org. mandatory=alpn,ipv4hint alpn=h2,h3-19 ipv4hint=192.0.2.1"},
        LayoutCase{"SVCB alpn with a comma and a backslash", 64,
                   Cat({U16(16), Name("foo.example.org"), U16(1), U16(12), Str("f\\oo,bar"), Str("h2")}),
                   u"16 foo.example.org. alpn=f\\\\\\\\oo\\\\,bar,h2"},
        LayoutCase{"HTTPS with every named key", 65,
                   Cat({U16(1), {0}, U16(0), U16(2), U16(3), U16(1), U16(3), Str("h3"), U16(2), U16(0), U16(3), U16(2),
                        U16(8443), U16(4), U16(8), {192, 0, 2, 1, 192, 0, 2, 2}, U16(5), U16(3), {1, 2, 3}, U16(6),
                        U16(16), FromHex("20010db8000000000000000000000001")}),
                   u"1 . mandatory=port alpn=h3 no-default-alpn port=8443 ipv4hint=192.0.2.1,192.0.2.2 ech=AQID "
                   u"ipv6hint=2001:db8::1"},
        LayoutCase{"SPF", 99, Cat({Str("v=spf1"), Str(" -all")}), u"\"v=spf1\" \" -all\""},
        LayoutCase{"EUI48 of RFC 7043", 108, {0x00, 0x00, 0x5e, 0x00, 0x53, 0x2a}, u"00-00-5e-00-53-2a"},
        LayoutCase{"EUI64 of RFC 7043", 109, {0x00, 0x00, 0x5e, 0xef, 0x10, 0x00, 0x00, 0x2a},
                   u"00-00-5e-ef-10-00-00-2a"},
        LayoutCase{"TKEY", 249,
                   Cat({Name("gss-tsig"), U32(1045762263), U32(1048354263), U16(3), U16(0), U16(2), {0xFF, 0xFE},
                        U16(0)}),
                   u"gss-tsig. 20030220173103 20030322173103 3 0 2 //4= 0"},
        LayoutCase{"TSIG", 250,
                   Cat({Name("hmac-sha256"), U16(1), U32(2), U16(300), U16(3), {1, 2, 3}, U16(4660), U16(0), U16(0)}),
                   u"hmac-sha256. 4294967298 300 3 AQID 4660 0 0"},
        LayoutCase{"URI of RFC 7553", 256, Cat({U16(10), U16(1), Bytes{'f', 't', 'p', ':', '/', '/', 'f', 't', 'p', '1', '.', 'e', 'x'}}),
                   u"10 1 \"ftp://ftp1.ex\""},
        LayoutCase{"CAA of RFC 8659", 257, Cat({{0}, Str("issue"), Bytes{'c', 'a', '.', 'e', 'x', 'a', 'm', 'p', 'l', 'e', '.', 'n', 'e', 't'}}),
                   u"0 issue \"ca.example.net\""},
        LayoutCase{"CAA value: quote, mark-up and control bytes escaped", 257,
                   Cat({{128}, Str("iodef"), Bytes{'"', '<', '3', '6', '>', 0x1B, 0xC3}}),
                   u"128 iodef \"\\\"\\<36>\\027\\195\""}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return testing::CaseName(info.param.what); });

// Data that does not parse as its type's layout goes on as the chain's last step does: the byte
// count, then the generic form of RFC 3597 on a continuation line.
INSTANTIATE_TEST_SUITE_P(
    FallThrough, RecordLayoutTable,
    ::testing::Values(
        LayoutCase{"type without a layout", 4660, {0xC0, 0x00, 0x02, 0x01},
                   u"<4 bytes : Unsupported Type>\n<45>\\# 4 C0000201"},
        LayoutCase{"empty data", 4660, {}, u"<0 bytes : Unsupported Type>\n<45>\\# 0"},
        LayoutCase{"a field beyond RDLENGTH", 43, {0x09, 0x3B, 13}, u"<3 bytes : Unsupported Type>\n<45>\\# 3 093B0D"},
        LayoutCase{"bytes left over", 108, {1, 2, 3, 4, 5, 6, 7}, u"<7 bytes : Unsupported Type>\n<45>\\# 7 01020304050607"},
        LayoutCase{"character-string claiming too much", 19, {5, 'a'}, u"<2 bytes : Unsupported Type>\n<45>\\# 2 0561"},
        LayoutCase{"bitmap block of length 0", 47, {0, 0, 0}, u"<3 bytes : Unsupported Type>\n<45>\\# 3 000000"},
        LayoutCase{"bitmap block longer than 32", 47, Cat({{0, 0, 33}, Bytes(33, 0)}),
                   u"<36 bytes : Unsupported Type>\n<45>\\# 36" + Lines("000021" + std::string(66, '0'))},
        LayoutCase{"LOC of another version", 29, Cat({{1}, Bytes(15, 0)}),
                   u"<16 bytes : Unsupported Type>\n<45>\\# 16 01000000000000000000000000000000"},
        LayoutCase{"LOC size digit above 9", 29, Cat({{0, 0xA0}, Bytes(14, 0)}),
                   u"<16 bytes : Unsupported Type>\n<45>\\# 16 00A00000000000000000000000000000"},
        LayoutCase{"SVCB port of three bytes", 64, Cat({U16(1), {0}, U16(3), U16(3), {0, 0, 53}}),
                   u"<10 bytes : Unsupported Type>\n<45>\\# 10 00010000030003000035"},
        LayoutCase{"SVCB no-default-alpn with a value", 64, Cat({U16(1), {0}, U16(2), U16(1), {0}}),
                   u"<8 bytes : Unsupported Type>\n<45>\\# 8 0001000002000100"},
        LayoutCase{"IPSECKEY gateway type 4", 45, {10, 4, 2}, u"<3 bytes : Unsupported Type>\n<45>\\# 3 0A0402"},
        LayoutCase{"A6 prefix over 128", 38, {129}, u"<1 bytes : Unsupported Type>\n<45>\\# 1 81"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return testing::CaseName(info.param.what); });

// A long generic form wraps as a key does: 64 characters a line, whole bytes.
TEST(RecordLayouts, GenericFormWrapsLongData) {
    std::string hex;
    // 33 bytes make 66 digits, one byte more than a line holds.
    for (int i = 0; i < 33; ++i) hex += "AB";
    // Once the digits need more than one line they leave the line with the count altogether, so
    // the first break follows "33" directly. Short data stays beside the count, as the FallThrough
    // rows show.
    EXPECT_EQ(testing::Narrow(Formatted(4660, Bytes(33, 0xAB))),
              "<33 bytes : Unsupported Type>\n<45>\\# 33\n<45>" + hex.substr(0, 64) + "\n<45>AB");
}

// A field of exactly one line stays beside the others; one character more goes below them.
TEST(RecordLayouts, BlobWrapsAfterOneLine) {
    // Both encodings reach the limit of 64 characters exactly: 32 bytes at two hex digits each,
    // and 48 bytes at four base64 characters for every three.
    EXPECT_EQ(testing::Narrow(Formatted(52, Cat({{3, 1, 1}, Bytes(32, 0x11)}))), "3 1 1 " + std::string(64, '1'));
    EXPECT_EQ(testing::Narrow(Formatted(61, Bytes(48, 0))), std::string(64, 'A'));
    // 49 bytes need 68 characters, so "AA==" moves to a second line. No field comes before the key
    // in this type, so the text does not begin with a break.
    EXPECT_EQ(testing::Narrow(Formatted(61, Bytes(49, 0))),
              std::string(64, 'A') + "\n<45>AA==");
    // Here other fields come first, so the blob starts below them and no blank is left behind the
    // last field.
    EXPECT_EQ(testing::Narrow(Formatted(52, Cat({{3, 1, 1}, Bytes(33, 0x11)}))),
              "3 1 1\n<45>" + std::string(64, '1') + "\n<45>11");
}

// Every length, so that the wide path, its tail and the padding all meet varied bytes: the text
// reads back as the bytes and has the padded length.
TEST(BlobText, Base64ReadsBackAtEveryLength) {
    // Grows by one byte at the end of each pass, so its size equals n whenever the loop body
    // starts.
    Bytes bytes;
    for (size_t n = 0; n <= 120; ++n) {
        std::u16string text;
        AppendEncoded(text, bytes.data(), bytes.size(), BlobEncoding::Base64);
        // Every started group of three bytes takes four characters: for n = 4 that is (4 + 2) / 3
        // * 4 = 8. FromBase64 skips padding, so only this check would notice a missing "=".
        ASSERT_EQ(text.size(), (n + 2) / 3 * 4) << n;
        EXPECT_EQ(FromBase64(testing::Narrow(text)), bytes) << n;
        // An odd factor makes the low byte differ from one position to the next, so swapped or
        // repeated bytes show up when the text is read back.
        bytes.push_back(static_cast<uint8_t>(n * 151 + 7));
    }
}

// A name inside the data that points beyond the received bytes fails that record's reading
// only: the record falls through, and the report's reader is not failed.
// A wrapped field reads back as its bytes, in lines of 64 characters under the Data column, the
// first beside the text before it or on a line of its own.
TEST(BlobText, WrappedBase64ReadsBackInWholeLines) {
    Bytes bytes;
    // 200 bytes make 268 characters, so the longest case has four full lines and a short fifth
    // one.
    for (size_t n = 0; n <= 200; ++n) {
        for (bool afterText : {false, true}) {
            std::u16string text = afterText ? u"257 3 8" : u"";
            AppendWrappedBlob(text, bytes.data(), bytes.size(), BlobEncoding::Base64, afterText);
            // Seven is the length of "257 3 8". What remains is only what AppendWrappedBlob added,
            // including its separator.
            std::string narrow = testing::Narrow(text).substr(afterText ? 7 : 0);
            // A field that fits on one line is set off by a blank, a wrapped one by a line break.
            // With n at 0 there is no field to set off, so no blank is looked for.
            if (n > 0 && afterText && !BlobWraps(n, BlobEncoding::Base64)) {
                ASSERT_EQ(narrow.substr(0, 1), " ") << n;
                narrow.erase(0, 1);
            }
            std::vector<std::string> lines;
            for (size_t at = 0;;) {
                const size_t next = narrow.find("\n<45>", at);
                // On the last piece next is npos, and substr clips the huge count to the end of
                // the string. The break out of the loop must come after this line, or that piece
                // would be lost.
                lines.push_back(narrow.substr(at, next - at));
                if (next == std::string::npos) break;
                // Five characters make up the separator: the line feed and "<45>".
                at = next + 5;
            }
            // The text then begins with a separator, so the split yields an empty first piece. It
            // has to go before the length check below, which expects 64 characters on each line
            // but the last.
            if (afterText && BlobWraps(n, BlobEncoding::Base64)) {
                ASSERT_EQ(lines.front(), "") << n;  // the key starts on a line of its own
                lines.erase(lines.begin());
            }
            std::string joined;
            for (size_t i = 0; i < lines.size(); ++i) {
                // Written as i + 1 rather than size() - 1, which would wrap around if the vector
                // were empty.
                if (i + 1 < lines.size()) {
                    EXPECT_EQ(lines[i].size(), 64u) << n;
                }
                joined += lines[i];
            }
            // Joining first matters: a line break inside the text would be skipped by FromBase64,
            // but the digits of "<45>" are valid base64 and would be decoded as data.
            EXPECT_EQ(FromBase64(joined), bytes) << n << (afterText ? " after text" : "");
        }
        // Added only after both variants have run, so each length is tried with and without text
        // before it on the same bytes.
        bytes.push_back(static_cast<uint8_t>(n * 97 + 3));
    }
}

// The key tag of RFC 4034 Appendix B, word by word, against the reader's eight-byte steps: at
// lengths around a step and around the point where its 16-bit lanes are emptied, with bytes of
// 0xFF (the most a lane takes) and varied bytes.
TEST(KeyTag, SameAsTheWordSumAtEveryLengthThatMatters) {
    // The plain form of the sum: bytes at even positions are the high halves of 16-bit words, and
    // an odd last byte counts as a high half too. Even 65535 bytes of 0xFF sum to less than 2^32,
    // so no carry is lost before the fold. For the five bytes 0, 0, 3, 0, 0 of the CDNSKEY row the
    // sum is 3 << 8 = 768.
    auto wordSum = [](const Bytes& data) {
        uint32_t sum = 0;
        for (size_t i = 0; i < data.size(); ++i) sum += (i % 2 == 0) ? data[i] << 8 : data[i];
        // The carries above bit 15 are added back once, and the cut to 16 bits drops whatever that
        // addition carries over in turn.
        sum += (sum >> 16) & 0xFFFF;
        return static_cast<uint16_t>(sum & 0xFFFF);
    };
    // 7, 8, 9 and 15, 16, 17 lie around one and two steps of eight bytes, and 2047 to 2056 around
    // 256 steps. 65535 is the longest data a 16-bit RDLENGTH can announce.
    for (size_t length : {0, 1, 2, 7, 8, 9, 15, 16, 17, 262, 2047, 2048, 2049, 2056, 4103, 65535}) {
        Bytes full(length, 0xFF);
        Bytes varied(length);
        for (size_t i = 0; i < length; ++i) varied[i] = static_cast<uint8_t>(i * 37 + 11);
        // Byte 3 is the algorithm, after two bytes of flags and one of protocol. Shorter data has
        // no such byte, hence the test of the length before the write.
        if (length >= 4) full[3] = varied[3] = 8;  // not RSA/MD5, whose tag is read, not summed
        EXPECT_EQ(KeyTag(full.data(), full.size()), wordSum(full)) << length;
        // Bytes that are all alike would hide a mix-up of high and low halves; the varied ones
        // bring it out.
        EXPECT_EQ(KeyTag(varied.data(), varied.size()), wordSum(varied)) << length;
    }
}

// The pointer 0xC0FF leads to offset 255, far past the end of this short message. The two bytes
// themselves were received, so they can still be shown in the generic form.
TEST(RecordLayouts, BrokenNameFailsOnlyTheRecord) {
    bool failed = true;
    EXPECT_EQ(testing::Narrow(Formatted(39, {0xC0, 0xFF}, &failed)), "<2 bytes : Unsupported Type>\n<45>\\# 2 C0FF");
    // The caller's reader must not carry the failure of one record's name, or a report that goes
    // on reading with it would take the whole message as broken.
    EXPECT_FALSE(failed);
}

// RDLENGTH beyond the received bytes (the report never passes such a record): the count only.
TEST(RecordLayouts, DataBeyondTheMessage) {
    // Only two bytes of data are present, while the call below claims 40.
    const Bytes message = Cat({kMessageStart, {1, 2}});
    WireReader reader(message.data(), message.size());
    std::u16string out;
    FormatRecordData(48, reader, kMessageStart.size(), 40, out);
    // The count comes from the claimed length, not from the bytes at hand. The generic form is
    // left out because it would need all 40 bytes.
    EXPECT_EQ(testing::Narrow(out), "<40 bytes : Unsupported Type>");
}

}  // namespace
}  // namespace vexor
