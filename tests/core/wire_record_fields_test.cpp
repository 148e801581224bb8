/*
 * Checks how SplitRecordData cuts the data of a DNS record into typed fields, each with an offset
 * and a length, by the layout of the record's type. Split runs it on one record and turns the
 * result into Extent values that can be compared and printed. A table of records with their
 * expected fields covers data that is accepted, and a second list covers data that must be
 * refused. The last test feeds random bytes to the types that have a layout and checks rules that
 * hold for whatever is accepted, without knowing the expected fields.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "wire/record_fields.h"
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
using F = FieldKind;

// Holds a field's place in a form that the tables can write as a literal and gtest can compare.
// The compressed flag comes last with a default, so just the names that end in a pointer need to
// give it.
struct Extent {
    F kind;
    uint16_t offset;
    uint16_t length;
    bool compressed = false;
    bool operator==(const Extent&) const = default;
};

// gtest finds this by argument-dependent lookup, so it has to stay in Extent's namespace; without
// it a failed comparison would print raw bytes.
void PrintTo(const Extent& e, std::ostream* os) {
    *os << "{kind " << static_cast<int>(e.kind) << ", at " << e.offset << ", " << e.length << " bytes"
        << (e.compressed ? ", compressed" : "") << "}";
}

// The split of `data` as a record of `code`; nullopt when it is refused. The data is copied to a
// buffer of its own size, so a read past its end shows under the address sanitizer.
std::optional<std::vector<Extent>> Split(uint16_t code, const Bytes& data) {
    const RecordType* type = FindRecordType(code);
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
    // and the next line leaves before the pointer is used.
    EXPECT_NE(type, nullptr) << code;
    if (type == nullptr) return std::nullopt;
    // Empty data gets a one-byte buffer, but the span below still has length 0, so the splitter
    // sees an empty record.
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[data.size() + (data.empty() ? 1 : 0)]);
    std::copy(data.begin(), data.end(), exact.get());
    RecordFields fields;
    // Refusal is nullopt and not an empty list, so callers can tell it from a split that was
    // accepted.
    if (!SplitRecordData(*type, std::span<const uint8_t>(exact.get(), data.size()), fields)) return std::nullopt;
    std::vector<Extent> out;
    for (const FieldExtent& f : fields.View()) out.push_back({f.kind, f.offset, f.length, f.compressed});
    return out;
}

// One record for either table. The text in what becomes the test's name in the parameterised suite
// and the failure message in the refusal list, where fields is left empty.
struct SplitCase {
    const char* what;
    uint16_t code;
    Bytes data;
    std::vector<Extent> fields;
};

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

// Compares the whole list, so a missing, extra or shifted field fails. In the SOA row, the name ns
// takes 4 bytes and the pointer 2, so the five 32-bit numbers start at 6, 10, 14, 18 and 22. In
// the A6 row with prefix 64, the suffix holds the other 128 - 64 = 64 bits, 8 bytes from offset 1,
// and the name follows at 9.
TEST_P(SplitTable, FieldsAtTheirPlaces) {
    const SplitCase& c = GetParam();
    const auto got = Split(c.code, c.data);
    // Must be an ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.fields);
}

// Six bytes standing as key material in the DNSKEY and IPSECKEY rows. The splitter takes them as
// one field to the end of the data, so their content does not matter but their length appears in
// the expected extents.
const Bytes kKey = {0x03, 0x01, 0x00, 0x01, 0xAB, 0xCD};

// One record per kind of field, written as a server writes it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SplitTable,
    ::testing::Values(
        SplitCase{"A", 1, {192, 0, 2, 1}, {{F::IPv4, 0, 4}}},
        SplitCase{"AAAA", 28, Bytes(16, 0x20), {{F::IPv6, 0, 16}}},
        SplitCase{"NS name in full", 2, Name("ns1.example"), {{F::Name, 0, 13}}},
        SplitCase{"CNAME ending in a pointer", 5, Cat({Labels("www"), {0xC0, 0x0C}}), {{F::Name, 0, 6, true}}},
        SplitCase{"NS as a bare pointer", 2, {0xC0, 0x0C}, {{F::Name, 0, 2, true}}},
        SplitCase{"root name", 39, {0}, {{F::Name, 0, 1}}},
        SplitCase{"SOA", 6, Cat({Name("ns"), {0xC0, 0x0C}, U32(1), U32(2), U32(3), U32(4), U32(5)}),
                  {{F::Name, 0, 4}, {F::Name, 4, 2, true}, {F::U32, 6, 4}, {F::U32, 10, 4}, {F::U32, 14, 4},
                   {F::U32, 18, 4}, {F::U32, 22, 4}}},
        SplitCase{"MX", 15, Cat({U16(10), Name("mx")}), {{F::U16, 0, 2}, {F::Name, 2, 4}}},
        SplitCase{"WKS", 11, {192, 0, 2, 1, 6, 0x40, 0x00}, {{F::IPv4, 0, 4}, {F::U8, 4, 1}, {F::Hex, 5, 2}}},
        SplitCase{"NULL empty", 10, {}, {{F::Hex, 0, 0}}},
        SplitCase{"HINFO", 13, Cat({Str("cpu"), Str("")}), {{F::String, 0, 4}, {F::String, 4, 1}}},
        SplitCase{"TXT strings", 16, Cat({Str("a"), Str(""), Str("bc")}), {{F::Strings, 0, 6}}},
        SplitCase{"SRV", 33, Cat({U16(1), U16(2), U16(443), Name("h")}),
                  {{F::U16, 0, 2}, {F::U16, 2, 2}, {F::U16, 4, 2}, {F::Name, 6, 3}}},
        SplitCase{"NSAP", 22, {0x47, 0x00}, {{F::NsapHex, 0, 2}}},
        SplitCase{"RRSIG", 46, Cat({U16(1), {8, 2}, U32(3600), U32(2), U32(1), U16(20326), Name("ex"), {9, 9}}),
                  {{F::Type, 0, 2}, {F::Algorithm, 2, 1}, {F::U8, 3, 1}, {F::U32, 4, 4}, {F::Time, 8, 4},
                   {F::Time, 12, 4}, {F::U16, 16, 2}, {F::Name, 18, 4}, {F::Base64, 22, 2}}},
        SplitCase{"DNSKEY", 48, Cat({U16(257), {3, 8}, kKey}),
                  {{F::U16, 0, 2}, {F::U8, 2, 1}, {F::Algorithm, 3, 1}, {F::Base64, 4, 6}}},
        SplitCase{"DS", 43, Cat({U16(1), {8, 2}, {0xAA, 0xBB}}),
                  {{F::U16, 0, 2}, {F::Algorithm, 2, 1}, {F::U8, 3, 1}, {F::Hex, 4, 2}}},
        SplitCase{"NSEC", 47, Cat({Name("b"), {0, 1, 0x40}}), {{F::Name, 0, 3}, {F::TypeBitmap, 3, 3}}},
        SplitCase{"NXT", 30, Cat({Name("b"), {0x40}}), {{F::Name, 0, 3}, {F::NxtBitmap, 3, 1}}},
        SplitCase{"NSEC3", 50, {1, 0, 0, 10, 2, 0xAB, 0xCD, 3, 1, 2, 3, 0, 1, 0x40},
                  {{F::U8, 0, 1}, {F::U8, 1, 1}, {F::U16, 2, 2}, {F::HexLength8, 4, 3}, {F::Base32Length8, 7, 4},
                   {F::TypeBitmap, 11, 3}}},
        SplitCase{"NSEC3PARAM without salt", 51, {1, 0, 0, 10, 0},
                  {{F::U8, 0, 1}, {F::U8, 1, 1}, {F::U16, 2, 2}, {F::HexLength8, 4, 1}}},
        SplitCase{"TSIG", 250, Cat({Name("hmac"), {0, 0}, U32(1700000000), U16(300), U16(2), {7, 7}, U16(1),
                                    U16(0), U16(0)}),
                  {{F::Name, 0, 6}, {F::U48, 6, 6}, {F::U16, 12, 2}, {F::Base64Length16, 14, 4}, {F::U16, 18, 2},
                   {F::U16, 20, 2}, {F::Base64Length16, 22, 2}}},
        SplitCase{"CAA", 257, Cat({{0}, Str("issue"), {'c', 'a'}}),
                  {{F::U8, 0, 1}, {F::Tag, 1, 6}, {F::TextToEnd, 7, 2}}},
        SplitCase{"URI empty target", 256, Cat({U16(1), U16(2)}),
                  {{F::U16, 0, 2}, {F::U16, 2, 2}, {F::TextToEnd, 4, 0}}},
        SplitCase{"HTTPS", 65, Cat({U16(1), {0}, U16(1), U16(3), Str("h2")}),
                  {{F::U16, 0, 2}, {F::Name, 2, 1}, {F::SvcParams, 3, 7}}},
        SplitCase{"LOC", 29, Bytes(16, 0x12), {{F::Location, 0, 16}}},
        SplitCase{"EUI48", 108, Bytes(6, 1), {{F::Eui48, 0, 6}}},
        SplitCase{"EUI64", 109, Bytes(8, 1), {{F::Eui64, 0, 8}}},
        SplitCase{"A6 whole address, no name", 38, Cat({{0}, Bytes(16, 1)}), {{F::A6Prefix, 0, 1}, {F::A6Suffix, 1, 16}}},
        SplitCase{"A6 prefix 64", 38, Cat({{64}, Bytes(8, 1), Name("p")}),
                  {{F::A6Prefix, 0, 1}, {F::A6Suffix, 1, 8}, {F::Name, 9, 3}}},
        SplitCase{"A6 prefix 128, no suffix", 38, Cat({{128}, Name("p")}),
                  {{F::A6Prefix, 0, 1}, {F::A6Suffix, 1, 0}, {F::Name, 1, 3}}},
        SplitCase{"IPSECKEY no gateway", 45, Cat({{10, 0, 2}, kKey}),
                  {{F::U8, 0, 1}, {F::GatewayType, 1, 1}, {F::U8, 2, 1}, {F::Gateway, 3, 0}, {F::Base64, 3, 6}}},
        SplitCase{"IPSECKEY IPv4 gateway", 45, Cat({{10, 1, 2}, {192, 0, 2, 1}, kKey}),
                  {{F::U8, 0, 1}, {F::GatewayType, 1, 1}, {F::U8, 2, 1}, {F::IPv4, 3, 4}, {F::Base64, 7, 6}}},
        SplitCase{"IPSECKEY IPv6 gateway", 45, Cat({{10, 2, 2}, Bytes(16, 0x20)}),
                  {{F::U8, 0, 1}, {F::GatewayType, 1, 1}, {F::U8, 2, 1}, {F::IPv6, 3, 16}, {F::Base64, 19, 0}}},
        SplitCase{"IPSECKEY name gateway", 45, Cat({{10, 3, 2}, Name("gw"), kKey}),
                  {{F::U8, 0, 1}, {F::GatewayType, 1, 1}, {F::U8, 2, 1}, {F::Name, 3, 4}, {F::Base64, 7, 6}}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return testing::CaseName(info.param.what); });

// Data that runs short of its layout or past it, and values out of range, are refused: the walk
// never takes a field from beyond the record's data.
TEST(SplitRecordData, RefusesDataThatDoesNotFit) {
    const std::string long63(63, 'a');
    // Three labels of 63 take 64 bytes each with their length bytes, the last takes 63, and the
    // final zero makes 256, one over the limit. Each label is legal by itself, so just the total
    // can cause the refusal.
    const std::string longName = long63 + "." + long63 + "." + long63 + "." + std::string(62, 'a');  // 256 bytes
    // Some rows stop short of a field, some leave bytes over, and some hold a length or selector
    // that cannot be met. The salt row claims 5 bytes with 2 left; the MAC row claims 9 with 1
    // left; the short A6 suffix has 7 bytes where prefix 64 calls for 8. Gateway type 4 and prefix
    // 129 are outside the values the layout knows.
    const SplitCase cases[] = {
        {"A short", 1, {192, 0, 2}, {}},
        {"A long", 1, {192, 0, 2, 1, 0}, {}},
        {"AAAA short", 28, Bytes(15, 0), {}},
        {"name without its end", 2, Labels("ns1.example"), {}},
        {"name whose last label runs out", 2, {3, 'a', 'b'}, {}},
        {"half a pointer", 2, Cat({Labels("www"), {0xC0}}), {}},
        {"name then a byte more", 2, Cat({Name("ns"), {0}}), {}},
        {"name over 255 bytes", 39, Name(longName), {}},
        {"MX without its name", 15, U16(10), {}},
        {"SRV with five bytes", 33, {0, 1, 0, 2, 0}, {}},
        {"string claiming more than is left", 13, Cat({Str("cpu"), {4, 'o', 's'}}), {}},
        {"strings that overrun the end", 16, {2, 'a', 'b', 3, 'c'}, {}},
        {"no strings at all", 16, {}, {}},
        {"salt beyond the end", 51, {1, 0, 0, 10, 5, 1, 2}, {}},
        {"MAC beyond the end", 250, Cat({Name("k"), Bytes(8, 0), U16(9), {1}}), {}},
        {"NSAP empty", 22, {}, {}},
        {"A6 prefix over 128", 38, Cat({{129}, Name("p")}), {}},
        {"A6 suffix short", 38, Cat({{64}, Bytes(7, 1)}), {}},
        {"A6 name missing", 38, Cat({{64}, Bytes(8, 1)}), {}},
        {"gateway type 4", 45, Cat({{10, 4, 2}, kKey}), {}},
        {"IPv4 gateway short", 45, {10, 1, 2, 192, 0}, {}},
        {"EUI48 long", 108, Bytes(7, 1), {}},
        {"RRSIG cut in its signer", 46, Cat({U16(1), {8, 2}, U32(3600), U32(2), U32(1), U16(20326), Labels("ex")}),
         {}},
    };
    for (const SplitCase& c : cases) EXPECT_FALSE(Split(c.code, c.data).has_value()) << c.what;

    // A name's end is looked for in the record's data only, never in the bytes after it.
    const Bytes message = Cat({Labels("ns"), {0}});
    // The span in the first call stops one byte before the zero that ends the name, yet that zero
    // is the next byte in memory. A walk that looked beyond its span would find it and wrongly
    // accept. The second call takes in the zero and must succeed.
    const RecordType* ns = FindRecordType(2);
    RecordFields fields;
    EXPECT_FALSE(SplitRecordData(*ns, std::span<const uint8_t>(message.data(), message.size() - 1), fields));
    EXPECT_TRUE(SplitRecordData(*ns, std::span<const uint8_t>(message.data(), message.size()), fields));

    // Types without a layout are not split.
    EXPECT_FALSE(SplitRecordData(*FindRecordType(41), std::span<const uint8_t>(), fields));
    // The same object still held the NS name from the accepted split above, so a count of 0 shows
    // that a refusal for want of a layout also clears old fields.
    EXPECT_EQ(fields.count, 0u);
}

// Whatever the bytes, a split that is taken covers the data exactly: each field starts where the
// one before ended, the last ends at the data's end, and every name is a Name whose extent ends
// at its zero or its pointer. Every length of each random run of bytes is tried as the data, in
// a buffer of that size (so a read past it shows under the address sanitizer).
TEST(SplitRecordData, AcceptedSplitsTileTheData) {
    // The seed is fixed and the standard defines this generator's sequence, so a failure comes
    // back with the same bytes on each run.
    std::mt19937 random(20240601);
    for (const RecordType& type : RecordTypes()) {
        if (!type.HasLayout()) continue;
        SCOPED_TRACE(type.code);
        // Counts the splits that were accepted, because the checks below run on those alone; see
        // the test after the rounds.
        int accepted = 0;
        for (int round = 0; round < 1000; ++round) {
            Bytes bytes(40);
            for (uint8_t& b : bytes) {
                // Small values mostly, so lengths, prefixes and gateway types fit now and then.
                const unsigned r = static_cast<unsigned>(random());
                // The lowest two bits of r choose the kind of byte and the next eight supply it.
                // With r ending in 0xAB04 the byte is 0xAB; with 0xAB05 it is 0xAB % 4 = 3. About
                // one byte in four is thus from the full range, which lets bytes of 0xC0 and
                // above, the start of a pointer, turn up too.
                b = static_cast<uint8_t>(r % 4 == 0 ? r >> 8 : (r >> 8) % 4);
            }
            // Runs from 0 to 40 inclusive, so each round tries 41 lengths, the empty record among
            // them.
            for (size_t length = 0; length <= bytes.size(); ++length) {
                const Bytes data(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
                RecordFields fields;
                if (!SplitRecordData(type, data, fields)) continue;
                ++accepted;
                // Where the next field must start, which is the sum of the lengths so far. For MX,
                // the 16-bit number at 0 moves it to 2, and the name must begin there.
                size_t at = 0;
                for (const FieldExtent& f : fields.View()) {
                    ASSERT_EQ(f.offset, at);
                    // This kind belongs to the layout and not to a result: the name in an A6
                    // record is reported as a plain Name, and with prefix 0 there is none.
                    ASSERT_NE(f.kind, F::A6PrefixName);
                    if (f.kind == F::Gateway) {
                        ASSERT_EQ(f.length, 0);  // none: a gateway name comes as a Name
                    }
                    if (f.kind != F::Name) {
                        // Just a name can end in a pointer, so the flag must stay off for other
                        // kinds.
                        ASSERT_FALSE(f.compressed);
                    } else if (f.compressed) {
                        // A pointer is two bytes with the top two bits of the first set, so the
                        // byte before the last is at least 0xC0. The pointer is the end of the
                        // name here; its target lies elsewhere in the message and is not followed.
                        ASSERT_GE(data[f.offset + f.length - 2], 0xC0);
                    } else {
                        // An uncompressed name ends with the zero of the root label, and that zero
                        // counts in its length.
                        ASSERT_EQ(data[f.offset + f.length - 1], 0);
                    }
                    at += f.length;
                }
                // Bytes left after the last field would pass the checks in the loop, and show
                // here.
                ASSERT_EQ(at, data.size());
            }
        }
        // Without this, a type whose random data was refused each time would pass with none of its
        // fields checked.
        EXPECT_GT(accepted, 0);
    }
}

}  // namespace
}  // namespace vexor
