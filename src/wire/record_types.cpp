/*
 * Holds the table of DNS record types and the ways to search it. Lookups by code, lookups by name,
 * the picker and the JSON names all read the same constant rows, and the pointers they hand out
 * point into that table, so they stay valid for the whole run. Checks made at compile time guard
 * what the lookups and the field walk rely on: strict code order, fields placed after the ones
 * they depend on, and plain ASCII spellings. A code below kDenseCodes is found through a byte
 * index built from the rows, a higher one by binary search. Only the picker's list is built at run
 * time, on its first use.
 */
#include "wire/record_types.h"

#include <algorithm>

#include "wire/type_names.h"

namespace vexor {

namespace {

using namespace std::string_view_literals;
using C = ChainEntry;
using F = FieldKind;
using G = PickerGroup;
using N = NameRules;
using R = RecordNote;

// One row per type, in code order: code, the program's mnemonic (TEXT, NSAPPTR), the registry's
// spelling (empty where the registry names no such type), the chain step the report enters,
// how its names are written, its fields on the wire, the report's note, the picker's group,
// rank and description. A type that enters the chain at a step of its own is shown by that
// step; its layout still tells its wire form.
}  // namespace

namespace record_types_detail {
// The header's extern declaration gives this array external linkage, which the inline
// FindRecordType needs to index it from other sources. Layout slots a row leaves out are zero and
// so read as End; SIG and RRSIG fill all nine slots and have no End, so a walk must also stop at
// the array's end. A row with {} has no layout, and SplitRecordData returns false for it. Rank and
// description fall back to 0 and empty when omitted.
constexpr RecordType kRows[] = {
    {1, u"A"sv, "A"sv, C::IPv4, N::AsIs, {F::IPv4}, R::None, G::Common, 1, u"IPv4 address"sv},
    {2, u"NS"sv, "NS"sv, C::SingleName, N::Compressed, {F::Name}, R::None, G::Common, 4,
     u"Authoritative name server"sv},
    {3, u"MD"sv, "MD"sv, C::SingleName, N::Compressed, {F::Name}, R::None, G::Other},
    {4, u"MF"sv, "MF"sv, C::SingleName, N::Compressed, {F::Name}, R::None, G::Other},
    {5, u"CNAME"sv, "CNAME"sv, C::SingleName, N::Compressed, {F::Name}, R::None, G::Common, 5,
     u"Canonical/Alias name"sv},
    {6, u"SOA"sv, "SOA"sv, C::ZoneAuthority, N::Compressed,
     {F::Name, F::Name, F::U32, F::U32, F::U32, F::U32, F::U32}, R::None, G::Common, 6, u"DNS zone information"sv},
    {7, u"MB"sv, "MB"sv, C::SingleName, N::Compressed, {F::Name}, R::None, G::Other},
    {8, u"MG"sv, "MG"sv, C::SingleName, N::Compressed, {F::Name}, R::None, G::Other},
    {9, u"MR"sv, "MR"sv, C::SingleName, N::Compressed, {F::Name}, R::None, G::Other},
    {10, u"NULL"sv, "NULL"sv, C::RawBytes, N::AsIs, {F::Hex}, R::None, G::Other},
    {11, u"WKS"sv, "WKS"sv, C::WellKnownServices, N::AsIs, {F::IPv4, F::U8, F::Hex}, R::None, G::Other},
    {12, u"PTR"sv, "PTR"sv, C::Pointer, N::Compressed, {F::Name}, R::None, G::Common, 7, u"Reverse look up"sv},
    {13, u"HINFO"sv, "HINFO"sv, C::HostInformation, N::Lowered, {F::String, F::String}, R::None, G::Other},
    {14, u"MINFO"sv, "MINFO"sv, C::MailboxInformation, N::Compressed, {F::Name, F::Name}, R::None, G::Other},
    {15, u"MX"sv, "MX"sv, C::MailExchanger, N::Compressed, {F::U16, F::Name}, R::None, G::Common, 8,
     u"Mail exchange server"sv},
    {16, u"TEXT"sv, "TXT"sv, C::Text, N::AsIs, {F::Strings}, R::None, G::Common, 9, u"Non-formatted text"sv},
    {17, u"RP"sv, "RP"sv, C::Layout, N::Lowered, {F::Name, F::Name}, R::None, G::Other},
    {18, u"AFSDB"sv, "AFSDB"sv, C::Layout, N::Lowered, {F::U16, F::Name}, R::None, G::Other},
    {19, u"X25"sv, "X25"sv, C::Layout, N::AsIs, {F::String}, R::None, G::Other},
    {20, u"ISDN"sv, "ISDN"sv, C::Layout, N::AsIs, {F::Strings}, R::None, G::Other},
    {21, u"RT"sv, "RT"sv, C::Layout, N::Lowered, {F::U16, F::Name}, R::None, G::Other},
    {22, u"NSAP"sv, "NSAP"sv, C::Layout, N::AsIs, {F::NsapHex}, R::None, G::Other},
    {23, u"NSAPPTR"sv, "NSAP-PTR"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {24, u"SIG"sv, "SIG"sv, C::Layout, N::Lowered,
     {F::Type, F::Algorithm, F::U8, F::U32, F::Time, F::Time, F::U16, F::Name, F::Base64}, R::Algorithm, G::Other},
    {25, u"KEY"sv, "KEY"sv, C::Layout, N::AsIs, {F::U16, F::U8, F::Algorithm, F::Base64}, R::Key, G::Other},
    {26, u"PX"sv, "PX"sv, C::Layout, N::Lowered, {F::U16, F::Name, F::Name}, R::None, G::Other},
    {27, u"GPOS"sv, "GPOS"sv, C::Layout, N::AsIs, {F::String, F::String, F::String}, R::None, G::Other},
    {28, u"AAAA"sv, "AAAA"sv, C::IPv6, N::AsIs, {F::IPv6}, R::None, G::Common, 2, u"IPv6 address"sv},
    {29, u"LOC"sv, "LOC"sv, C::Layout, N::AsIs, {F::Location}, R::None, G::Other},
    {30, u"NXT"sv, "NXT"sv, C::Layout, N::Lowered, {F::Name, F::NxtBitmap}, R::None, G::Other},
    {31, u"EID"sv, "EID"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {32, u"NIMLOC"sv, "NIMLOC"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {33, u"SRV"sv, "SRV"sv, C::ServiceLocation, N::Lowered, {F::U16, F::U16, F::U16, F::Name}, R::None, G::Common, 3,
     u"Server location"sv},
    {34, u"ATMA"sv, "ATMA"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {35, u"NAPTR"sv, "NAPTR"sv, C::Layout, N::Lowered, {F::U16, F::U16, F::String, F::String, F::String, F::Name},
     R::None, G::Other},
    {36, u"KX"sv, "KX"sv, C::Layout, N::Lowered, {F::U16, F::Name}, R::None, G::Other},
    {37, u"CERT"sv, "CERT"sv, C::Layout, N::AsIs, {F::U16, F::U16, F::Algorithm, F::Base64}, R::Algorithm, G::Other},
    {38, u"A6"sv, "A6"sv, C::Layout, N::Lowered, {F::A6Prefix, F::A6Suffix, F::A6PrefixName}, R::None, G::Other},
    {39, u"DNAME"sv, "DNAME"sv, C::Layout, N::Lowered, {F::Name}, R::None, G::Other},
    {40, u"SINK"sv, "SINK"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    // Never asked: it rides along with a query (the EDNS box), so the picker does not offer it.
    {41, u"OPT"sv, "OPT"sv, C::Layout, N::AsIs, {}, R::None, G::None},
    {43, u"DS"sv, "DS"sv, C::Layout, N::AsIs, {F::U16, F::Algorithm, F::U8, F::Hex}, R::Algorithm, G::Other},
    {44, u"SSHFP"sv, "SSHFP"sv, C::Layout, N::AsIs, {F::U8, F::U8, F::Hex}, R::None, G::Newer},
    {45, u"IPSECKEY"sv, "IPSECKEY"sv, C::Layout, N::AsIs,
     {F::U8, F::GatewayType, F::U8, F::Gateway, F::Base64}, R::None, G::Newer},
    {46, u"RRSIG"sv, "RRSIG"sv, C::Layout, N::Lowered,
     {F::Type, F::Algorithm, F::U8, F::U32, F::Time, F::Time, F::U16, F::Name, F::Base64}, R::Algorithm, G::Other},
    {47, u"NSEC"sv, "NSEC"sv, C::Layout, N::AsIs, {F::Name, F::TypeBitmap}, R::None, G::Other},
    {48, u"DNSKEY"sv, "DNSKEY"sv, C::Layout, N::AsIs, {F::U16, F::U8, F::Algorithm, F::Base64}, R::ZoneKey, G::Other},
    {49, u"DHCID"sv, "DHCID"sv, C::Layout, N::AsIs, {F::Base64}, R::None, G::Other},
    {50, u"NSEC3"sv, "NSEC3"sv, C::Layout, N::AsIs,
     {F::U8, F::U8, F::U16, F::HexLength8, F::Base32Length8, F::TypeBitmap}, R::None, G::Newer},
    {51, u"NSEC3PARAM"sv, "NSEC3PARAM"sv, C::Layout, N::AsIs, {F::U8, F::U8, F::U16, F::HexLength8}, R::None,
     G::Newer},
    {52, u"TLSA"sv, "TLSA"sv, C::Layout, N::AsIs, {F::U8, F::U8, F::U8, F::Hex}, R::None, G::Newer},
    {53, u"SMIMEA"sv, "SMIMEA"sv, C::Layout, N::AsIs, {F::U8, F::U8, F::U8, F::Hex}, R::None, G::Newer},
    {59, u"CDS"sv, "CDS"sv, C::Layout, N::AsIs, {F::U16, F::Algorithm, F::U8, F::Hex}, R::Algorithm, G::Newer},
    {60, u"CDNSKEY"sv, "CDNSKEY"sv, C::Layout, N::AsIs, {F::U16, F::U8, F::Algorithm, F::Base64}, R::ZoneKey,
     G::Newer},
    {61, u"OPENPGPKEY"sv, "OPENPGPKEY"sv, C::Layout, N::AsIs, {F::Base64}, R::None, G::Newer},
    {62, u"CSYNC"sv, "CSYNC"sv, C::Layout, N::AsIs, {F::U32, F::U16, F::TypeBitmap}, R::None, G::Newer},
    {63, u"ZONEMD"sv, "ZONEMD"sv, C::Layout, N::AsIs, {F::U32, F::U8, F::U8, F::Hex}, R::None, G::Newer},
    {64, u"SVCB"sv, "SVCB"sv, C::Layout, N::AsIs, {F::U16, F::Name, F::SvcParams}, R::None, G::Newer},
    {65, u"HTTPS"sv, "HTTPS"sv, C::Layout, N::AsIs, {F::U16, F::Name, F::SvcParams}, R::None, G::Newer},
    {99, u"SPF"sv, "SPF"sv, C::Layout, N::AsIs, {F::Strings}, R::None, G::Newer},
    {100, u"UINFO"sv, "UINFO"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {101, u"UID"sv, "UID"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {102, u"GID"sv, "GID"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {103, u"UNSPEC"sv, "UNSPEC"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {108, u"EUI48"sv, "EUI48"sv, C::Layout, N::AsIs, {F::Eui48}, R::None, G::Newer},
    {109, u"EUI64"sv, "EUI64"sv, C::Layout, N::AsIs, {F::Eui64}, R::None, G::Newer},
    {248, u"ADDRS"sv, ""sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {249, u"TKEY"sv, "TKEY"sv, C::Layout, N::AsIs,
     {F::Name, F::Time, F::Time, F::U16, F::U16, F::Base64Length16, F::Base64Length16}, R::None, G::Other},
    {250, u"TSIG"sv, "TSIG"sv, C::Layout, N::AsIs,
     {F::Name, F::U48, F::U16, F::Base64Length16, F::U16, F::U16, F::Base64Length16}, R::None, G::Other},
    {251, u"IXFR"sv, "IXFR"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {252, u"AXFR"sv, "AXFR"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {253, u"MAILB"sv, "MAILB"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {254, u"MAILA"sv, "MAILA"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {255, u"ANY"sv, "ANY"sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {256, u"URI"sv, "URI"sv, C::Layout, N::AsIs, {F::U16, F::U16, F::TextToEnd}, R::None, G::Newer},
    {257, u"CAA"sv, "CAA"sv, C::Layout, N::AsIs, {F::U8, F::Tag, F::TextToEnd}, R::None, G::Newer},
    {65281, u"WINS"sv, ""sv, C::Layout, N::AsIs, {}, R::None, G::Other},
    {65282, u"WINSR"sv, ""sv, C::Layout, N::AsIs, {}, R::None, G::Other},
};
}  // namespace record_types_detail

namespace {

using record_types_detail::kRows;
// A view of kRows, not a copy: a row's address is the same whether it is reached through this span
// or through kRows in the header's lookup.
constexpr std::span<const RecordType> kTypes = kRows;

// Compares each row with the one before it. Equal codes fail too, so a code has at most one row;
// with two, the dense index would keep the later one and hide the earlier.
constexpr bool InCodeOrder() {
    for (size_t i = 1; i < std::size(kTypes); ++i)
        if (kTypes[i - 1].code >= kTypes[i].code) return false;
    return true;
}
// A new row therefore goes at its code's place, not at the end of the table.
static_assert(InCodeOrder(), "the rows are looked up by a binary search on the code");

// A name field's wire form depends on the fields before it: a gateway on its type, an A6
// prefix name and suffix on the prefix length.
constexpr bool FieldsInPlace() {
    for (const RecordType& t : kTypes) {
        // Goes over all nine slots, not just up to the first End, so that a field placed after an
        // End is noticed.
        for (size_t i = 0; i < t.fields.size(); ++i) {
            const F f = t.fields[i];
            const F before = i > 0 ? t.fields[i - 1] : F::End;
            // The gateway's type stands two fields back, with one field between them, as in
            // IPSECKEY: type in slot 1, gateway in slot 3. The i < 2 test comes first so that the
            // index cannot wrap below zero.
            if (f == F::Gateway && (i < 2 || t.fields[i - 2] != F::GatewayType)) return false;
            // FieldCursor remembers the prefix length when it reads A6Prefix and sizes the suffix
            // from it: a prefix of 64 gives (128 - 64 + 7) / 8 = 8 bytes. Without the prefix field
            // before it, the remembered length would still be 0 and the suffix would take 16
            // bytes.
            if (f == F::A6Suffix && before != F::A6Prefix) return false;
            if (f == F::A6PrefixName && before != F::A6Suffix) return false;
            // WalkRecordFields stops at the first End, so a field after it would never be read and
            // the record's remaining bytes would make the walk fail.
            if (f != F::End && before == F::End && i > 0) return false;  // nothing after the end
        }
    }
    return true;
}
static_assert(FieldsInPlace(), "a field that reads an earlier one's value follows it");

// Every spelling fits the report's Type column and is plain ASCII, so it can be copied byte for
// byte into any text.
constexpr bool SpellingsFit() {
    for (const RecordType& t : kTypes) {
        // Only the mnemonic must be present. An empty zone spelling is allowed and marks a type
        // the registry does not name, such as ADDRS or WINS.
        if (t.mnemonic.empty() || t.mnemonic.size() > kMaxCodeNameChars || t.zoneName.size() > kMaxCodeNameChars)
            return false;
        for (char16_t c : t.mnemonic)
            if (c <= u' ' || c >= 0x7F) return false;
        // Where char is signed, a byte above 0x7F is negative and is caught by the first
        // comparison; where it is unsigned, the second one catches it.
        for (char c : t.zoneName)
            if (c <= ' ' || c >= 0x7F) return false;
    }
    return true;
}
static_assert(SpellingsFit());

// The index stores the row number plus one and keeps 0 for "no row", so with at most 254 rows the
// largest stored value is 254.
static_assert(std::size(kTypes) < 255, "the dense index holds a row number in a byte");

// Folds only a to z, without the locale, so the result is the same on every system. Other
// characters must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The same comparison for the UTF-16 mnemonics against a byte string, one code unit per byte. This
// holds because SpellingsFit keeps the mnemonics ASCII; a name with bytes above 0x7F matches none
// of them.
bool EqualsIgnoringCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        char y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        // The cast keeps a byte above 0x7F from turning negative where char is signed, so both
        // sides are compared as values from 0 up.
        if (x != static_cast<unsigned char>(y)) return false;
    }
    return true;
}

// Collects pointers to rows in three passes: common, other, newer. Rows in group None, such as
// OPT, are picked up by no pass and so stay out of the list.
std::vector<const RecordType*> BuildPicker() {
    std::vector<const RecordType*> rows;
    for (const RecordType& t : kTypes)
        if (t.group == G::Common) rows.push_back(&t);
    // The sort does not keep the order of equal elements, so each common type needs a rank of its
    // own; the rows use 1 (A) to 9 (TEXT).
    std::sort(rows.begin(), rows.end(),
              [](const RecordType* a, const RecordType* b) { return a->commonRank < b->commonRank; });
    // These two groups need no sort, since the rows are already in code order.
    for (G group : {G::Other, G::Newer})
        for (const RecordType& t : kTypes)
            if (t.group == group) rows.push_back(&t);
    return rows;
}

}  // namespace

namespace record_types_detail {

// Rows by code for the codes where records are, so the report finds a type's row at once.
constexpr std::array<uint8_t, kDenseCodes> kDenseIndex = [] {
    // Starts as all zeros, meaning no row. Codes 1 to 41 fill rows 0 to 40 and code 42 has none,
    // so index[42] stays 0 while code 43, in row 41, stores 42. The reader subtracts the one
    // again.
    std::array<uint8_t, kDenseCodes> index{};
    for (size_t i = 0; i < std::size(kTypes); ++i)
        if (kTypes[i].code < kDenseCodes) index[kTypes[i].code] = static_cast<uint8_t>(i + 1);
    return index;
}();

// FindRecordType comes here for codes of 512 and up. The search gives the first row whose code is
// not below the one asked for, which may be a different type: 600 lands on WINS (65281).
const RecordType* FindHighCode(uint16_t code) {
    const auto it = std::lower_bound(std::begin(kTypes), std::end(kTypes), code,
                                     [](const RecordType& t, uint16_t c) { return t.code < c; });
    // The end test must come before the code is read, since a code above the last row's leaves the
    // iterator past the table. The code is then compared so that a near miss gives null.
    return it != std::end(kTypes) && it->code == code ? &*it : nullptr;
}

}  // namespace record_types_detail

std::span<const RecordType> RecordTypes() { return kTypes; }

// Tries both spellings of each row in code order: "txt" misses the mnemonic TEXT but matches the
// zone spelling TXT, and "NSAPPTR" and "nsap-ptr" both give row 23. The numeric form, such as
// "TYPE65", is not parsed here and gives null.
const RecordType* FindRecordTypeByName(std::string_view name) {
    if (name.empty()) return nullptr;
    for (const RecordType& t : kTypes)
        if (EqualsIgnoringCase(t.mnemonic, name) || (!t.zoneName.empty() && EqualsIgnoringCase(t.zoneName, name)))
            return &t;
    return nullptr;
}

const std::vector<const RecordType*>& PickerTypes() {
    // Built once, on the first call; the language makes that initialisation safe when several
    // threads arrive together. Later calls return the same vector.
    static const std::vector<const RecordType*> rows = BuildPicker();
    return rows;
}

std::string JsonTypeName(uint16_t code) {
    // Code 16 is handled before the table because its mnemonic is TEXT. Other types with a row
    // keep the mnemonic even where the zone spelling differs, so 23 gives NSAPPTR, not NSAP-PTR.
    if (code == 16) return "TXT";
    if (const RecordType* t = FindRecordType(code)) {
        std::string name;
        for (char16_t c : t->mnemonic) name.push_back(static_cast<char>(c));  // the mnemonics are ASCII
        return name;
    }
    // Reached when the table has no row for the code: 42 becomes TYPE42.
    return "TYPE" + std::to_string(code);
}

}  // namespace vexor
