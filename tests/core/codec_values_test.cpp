/*
 * Checks the text forms of single DNS values: type and class codes, IPv4 and IPv6 addresses,
 * durations, byte dumps and protocol numbers. Apart from the hex dump, the tests walk a table of
 * inputs and expected texts, narrow the UTF-16 result to UTF-8 and compare. They share no state,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wire/type_names.h"
#include "present/value_formatting.h"
#include "codec_test_support.h"

namespace vexor {
namespace {

// Lets a table hold a missing mnemonic as plain text. Without the null check Narrow would build a
// string view from a null pointer, which is undefined.
std::string Str(const char16_t* s) { return s == nullptr ? std::string("(null)") : testing::Narrow(s); }

TEST(TypeName, Mnemonics) {
    // Codes expected to give null sit right beside known ones, such as 65280 and 65283 around WINS
    // and WINSR, so a table lookup that is off by one shows up here.
    const std::pair<uint32_t, const char*> cases[] = {
        {1, "A"},        {16, "TEXT"},     {23, "NSAPPTR"}, {28, "AAAA"},   {41, "OPT"},    {43, "DS"},
        {46, "RRSIG"},   {49, "DHCID"},    {100, "UINFO"},  {103, "UNSPEC"}, {248, "ADDRS"}, {255, "ANY"},
        {65281, "WINS"}, {65282, "WINSR"}, {0x10001, "A"},  // only the low 16 bits count
        {44, "SSHFP"},   {45, "IPSECKEY"}, {50, "NSEC3"},   {51, "NSEC3PARAM"}, {52, "TLSA"},  {53, "SMIMEA"},
        {59, "CDS"},     {60, "CDNSKEY"},  {61, "OPENPGPKEY"}, {62, "CSYNC"}, {63, "ZONEMD"}, {64, "SVCB"},
        {65, "HTTPS"},   {99, "SPF"},      {108, "EUI48"},  {109, "EUI64"},  {256, "URI"},   {257, "CAA"},
        {0, "(null)"},   {42, "(null)"},   {54, "(null)"},  {58, "(null)"},  {66, "(null)"}, {98, "(null)"},
        {104, "(null)"}, {107, "(null)"},  {110, "(null)"}, {247, "(null)"}, {258, "(null)"}, {65280, "(null)"},
        {65283, "(null)"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(Str(TypeName(code)), name) << code;
    int known = 0;
    // The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would not end. Each comparison adds 0 or 1.
    for (uint32_t code = 0; code <= 0xFFFF; ++code) known += TypeName(code) != nullptr;
    // Catches a mnemonic gained or lost at a code the table above does not list. Adding a type
    // means raising this number.
    EXPECT_EQ(known, 78);  // the 60 of the first version (OPT among them) and the 18 newer ones
}

TEST(ClassName, Mnemonics) {
    // Code 255 is "ALL" as a class but "ANY" as a type, so the two lookups cannot share a table.
    const std::pair<uint32_t, const char*> cases[] = {
        {1, "IN"},     {2, "CSNET"},     {3, "CHAOS"},     {4, "HESIOD"},
        {254, "NONE"}, {255, "ALL"},     {0, "(null)"},    {5, "(null)"}, {4096, "(null)"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(Str(ClassName(code)), name) << code;
}

// Nothing shows as "?": a code without a mnemonic is written as RFC 3597 does. Inside record
// data the registry's spelling is used, so the text reads back into a zone file.
TEST(TypeName, ColumnAndZoneFileSpellings) {
    // The two spellings part where the column's mnemonic is not the registry's: 16 is TEXT against
    // TXT, and 248 is ADDRS against the numeric TYPE248.
    const struct {
        uint16_t code;
        const char* column;
        const char* zone;
    } cases[] = {
        {1, "A", "A"},           {16, "TEXT", "TXT"},         {23, "NSAPPTR", "NSAP-PTR"}, {65, "HTTPS", "HTTPS"},
        {257, "CAA", "CAA"},     {0, "TYPE0", "TYPE0"},       {42, "TYPE42", "TYPE42"},    {248, "ADDRS", "TYPE248"},
        {65281, "WINS", "TYPE65281"}, {65535, "TYPE65535", "TYPE65535"},
    };
    for (const auto& c : cases) {
        // Fresh strings for each case, since the functions append to what they are given.
        std::u16string column, zone;
        AppendTypeName(column, c.code);
        AppendZoneTypeName(zone, c.code);
        EXPECT_EQ(testing::Narrow(column), c.column) << c.code;
        EXPECT_EQ(testing::Narrow(zone), c.zone) << c.code;
    }
    const std::pair<uint16_t, const char*> classes[] = {{1, "IN"}, {255, "ALL"}, {0, "CLASS0"}, {1232, "CLASS1232"}};
    for (const auto& [code, name] : classes) {
        std::u16string text;
        AppendClassName(text, code);
        EXPECT_EQ(testing::Narrow(text), name);
    }
}

TEST(FormatIPv4, BytesInMemoryOrder) {
    const std::pair<std::array<uint8_t, 4>, const char*> cases[] = {
        {{192, 0, 2, 1}, "192.0.2.1"}, {{0, 0, 0, 0}, "0.0.0.0"}, {{255, 255, 255, 255}, "255.255.255.255"}};
    for (const auto& [bytes, text] : cases) {
        uint32_t value;
        std::memcpy(&value, bytes.data(), 4);
        EXPECT_EQ(testing::Narrow(FormatIPv4(value)), text);
    }
}

TEST(FormatIPv6, TextFormOfRfc5952) {
    const std::pair<std::array<uint8_t, 16>, const char*> cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, "2001:db8::80"},
        {{}, "::"},
        {{0x00, 0xAB, 0xFF, 0xFF, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "ab:ffff:1000::"},
        // A lone zero group is "0", never "::".
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, "2001:db8:0:1:1:1:1:1"},
        // The longest run wins; on a tie the first.
        {{0x20, 0x01, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:0:0:1::1"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "2001:db8::1:0:0:1"},
        {{0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x0A, 0xBC, 0, 0, 0, 0, 0x12, 0x34}, "fe80::abc:0:0:1234"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 0, 2, 1}, "::ffff:192.0.2.1"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "1::"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(testing::Narrow(FormatIPv6(bytes.data())), text);
}

TEST(FormatDuration, NonZeroParts) {
    // Zero parts are skipped even between others: 86461 is 86400 + 60 + 1, so no hours appear. The
    // largest value is 49710 days (4294944000) and 23295 seconds more, which is 6h, 28m, 15s.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0"},          {1, "1s"},         {60, "1m"},      {3600, "1h"},
        {86400, "1d"},     {90061, "1d, 1h, 1m, 1s"},          {86461, "1d, 1m, 1s"},
        {3660, "1h, 1m"},  {4294967295u, "49710d, 6h, 28m, 15s"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(testing::Narrow(FormatDuration(seconds)), text) << seconds;
}

TEST(FormatHexDump, PairsAndTheCut) {
    const uint8_t few[] = {0x00, 0x0A, 0xFF};
    EXPECT_EQ(testing::Narrow(FormatHexDump(few, 3)), "00 0A FF");
    // No bytes give an empty text, with no cut marker.
    EXPECT_EQ(FormatHexDump(few, 0), u"");
    uint8_t many[200];
    for (int i = 0; i < 200; ++i) many[i] = static_cast<uint8_t>(i);
    // 128 bytes take 256 digits and 127 spaces between them, 383 characters. The last five, from
    // 378 on, are the bytes 126 and 127.
    EXPECT_EQ(FormatHexDump(many, 128).size(), 383u);
    EXPECT_EQ(FormatHexDump(many, 128).substr(378), u"7E 7F");
    // 128 bytes is the limit: one byte more leaves the same dump and adds the marker, however many
    // bytes were dropped.
    EXPECT_EQ(FormatHexDump(many, 129), FormatHexDump(many, 128) + u" <...too long>");
    EXPECT_EQ(FormatHexDump(many, 200), FormatHexDump(many, 128) + u" <...too long>");
}

TEST(ProtocolName, KnownNamesElseDecimal) {
    // A number without a name here, such as 41, falls back to decimal digits; 0 and 255 are the
    // ends of the byte's range.
    const std::pair<uint8_t, const char*> cases[] = {{1, "ICMP"}, {2, "IGMP"}, {6, "TCP"}, {17, "UDP"},
                                                     {41, "41"},  {0, "0"},    {255, "255"}};
    for (const auto& [number, text] : cases) EXPECT_EQ(testing::Narrow(ProtocolName(number)), text);
}

}  // namespace
}  // namespace vexor
