#include <gtest/gtest.h>

#include <set>
#include <string>

#include "wire/record_types.h"
#include "codec_test_support.h"

namespace vexor {
namespace {

std::set<uint16_t> CodesWhere(bool (*test)(const RecordType&)) {
    std::set<uint16_t> codes;
    for (const RecordType& t : RecordTypes())
        if (test(t)) codes.insert(t.code);
    return codes;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The rows are found by code (a dense index below 512, a search above) and by name; every way
// finds the same row as reading the table through.
TEST(RecordTypes, LookUpByCodeAndName) {
    const auto rows = RecordTypes();
    ASSERT_FALSE(rows.empty());
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1].code, rows[i].code) << rows[i].code;

    size_t row = 0;
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        while (row < rows.size() && rows[row].code < code) ++row;
        const RecordType* want = row < rows.size() && rows[row].code == code ? &rows[row] : nullptr;
        ASSERT_EQ(FindRecordType(static_cast<uint16_t>(code)), want) << code;
    }

    for (const RecordType& t : rows) {
        const std::string mnemonic = testing::Narrow(t.mnemonic);
        for (const std::string& name : {mnemonic, Lower(mnemonic), std::string(t.zoneName), Lower(t.zoneName)}) {
            if (name.empty()) continue;
            const RecordType* found = FindRecordTypeByName(name);
            ASSERT_NE(found, nullptr) << name;
            EXPECT_EQ(found->code, t.code) << name;
        }
    }
    for (const char* unknown : {"", "TYPE1", "1", "A ", "TX", "NSAP_PTR", "MAILBOX"})
        EXPECT_EQ(FindRecordTypeByName(unknown), nullptr) << unknown;
}

// Which names may come compressed (RFC 3597 §4: the types of RFC 1035) and which are lower-cased
// in canonical form (RFC 4034 §6.2 with RFC 6840 §5.1, which takes NSEC off the list): the whole
// lists, so a row that strays from them is caught.
TEST(RecordTypes, NameRules) {
    const std::set<uint16_t> compressed = {2, 3, 4, 5, 6, 7, 8, 9, 12, 14, 15};
    const std::set<uint16_t> lowered = {2,  3,  4,  5,  6,  7,  8,  9,  12, 13, 14, 15, 17,
                                        18, 21, 24, 26, 30, 33, 35, 36, 38, 39, 46};
    EXPECT_EQ(CodesWhere([](const RecordType& t) { return t.NamesCompressible(); }), compressed);
    EXPECT_EQ(CodesWhere([](const RecordType& t) { return t.NamesLowerCased(); }), lowered);

    const struct {
        uint16_t code;
        bool names, compressible, lowerCased;
    } known[] = {
        {1, false, false, false},  {2, true, true, true},     {6, true, true, true},    {13, false, false, true},
        {15, true, true, true},    {16, false, false, false}, {33, true, false, true},  {38, true, false, true},
        {39, true, false, true},   {45, true, false, false},  {46, true, false, true},  {47, true, false, false},
        {50, false, false, false}, {64, true, false, false},  {250, true, false, false},
    };
    for (const auto& k : known) {
        const RecordType* t = FindRecordType(k.code);
        ASSERT_NE(t, nullptr) << k.code;
        EXPECT_EQ(t->HasNames(), k.names) << k.code;
        EXPECT_EQ(t->NamesCompressible(), k.compressible) << k.code;
        EXPECT_EQ(t->NamesLowerCased(), k.lowerCased) << k.code;
    }
}

// The report shows these types by the steps of its chain and every other type that has a
// layout by its layout; a row that moved a type from one to the other would change its text.
// The chain's types still tell their wire form.
TEST(RecordTypes, ChainTypesAndLayoutTypes) {
    const std::set<uint16_t> chain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 28, 33};
    EXPECT_EQ(CodesWhere([](const RecordType& t) { return t.chain != ChainEntry::Layout; }), chain);
    for (uint16_t code : chain) EXPECT_TRUE(FindRecordType(code)->HasLayout()) << code;
    const std::set<uint16_t> layout = {17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 29, 30, 35, 36,  37,  38,  39,
                                       43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 59, 60, 61,  62,  63,  64,
                                       65, 99, 108, 109, 249, 250, 256, 257};
    EXPECT_EQ(CodesWhere([](const RecordType& t) { return t.ShownByLayout(); }), layout);

    EXPECT_EQ(FindRecordType(1)->chain, ChainEntry::IPv4);
    EXPECT_EQ(FindRecordType(12)->chain, ChainEntry::Pointer);
    EXPECT_EQ(FindRecordType(16)->chain, ChainEntry::Text);
    EXPECT_EQ(FindRecordType(33)->chain, ChainEntry::ServiceLocation);
}

// vexor-query's JSON names: TXT where the report says TEXT, the report's mnemonic elsewhere,
// TYPEnnn for a code without one.
TEST(RecordTypes, JsonTypeName) {
    const std::pair<uint16_t, const char*> cases[] = {
        {1, "A"},          {16, "TXT"},   {23, "NSAPPTR"},   {46, "RRSIG"},  {248, "ADDRS"},
        {65281, "WINS"},   {0, "TYPE0"},  {42, "TYPE42"},    {512, "TYPE512"}, {65535, "TYPE65535"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(JsonTypeName(code), name) << code;
}

}  // namespace
}  // namespace vexor
