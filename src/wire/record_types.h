#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

// Where a type is offered in the window's type picker.
enum class PickerGroup : uint8_t { None, Common, Other, Newer };

// What one field of record data is on the wire, and so how it is read and written.
enum class FieldKind : uint8_t {
    End,             // no more fields
    Name,            // a domain name
    U8,
    U16,
    U32,
    U48,
    IPv4,
    IPv6,
    String,          // one character-string, in quotes
    Strings,         // one or more character-strings, to the end
    TextToEnd,       // the rest as one quoted string (CAA value, URI target)
    Tag,             // a character-string without quotes (CAA tag)
    Base64,          // to the end
    Hex,             // to the end
    HexLength8,      // a length byte, then hex; "-" when empty (NSEC3 salt)
    Base32Length8,   // a length byte, then base32hex (NSEC3 next hashed owner)
    Base64Length16,  // a 16-bit length, shown, then base64 (TSIG MAC, TKEY key)
    NsapHex,         // "0x" and hex to the end, at least one byte
    TypeBitmap,      // window blocks to the end
    NxtBitmap,       // a plain bitmap to the end
    Time,            // 32-bit signature time as YYYYMMDDHHmmSS
    Type,            // a 16-bit type code as its zone spelling
    Algorithm,       // an 8-bit DNSSEC algorithm number, named in the note
    SvcParams,       // to the end
    Location,        // the whole LOC data
    Eui48,
    Eui64,
    A6Prefix,        // RFC 2874: the prefix length, 0 to 128
    A6Suffix,        // the address bits after the prefix: (128 - prefix + 7) / 8 bytes
    A6PrefixName,    // the prefix's name; absent when the prefix length is 0
    GatewayType,     // RFC 4025: 0 none, 1 IPv4, 2 IPv6, 3 a name
    Gateway,         // in the form the gateway type gives
};

// Whether a field of this kind holds a domain name (a gateway does when its type is 3).
constexpr bool MayHoldName(FieldKind kind) {
    return kind == FieldKind::Name || kind == FieldKind::A6PrefixName || kind == FieldKind::Gateway;
}

// What the report tells beside a record's fields, at the end of its first line after ';'.
enum class RecordNote : uint8_t {
    None,
    Algorithm,  // the algorithm's name
    Key,        // the algorithm's name and the key tag
    ZoneKey,    // the same, and whether it is a key-signing key
};

// How the names in a type's data are written by a sender (RFC 3597 §4) and put in canonical
// form for signing (RFC 4034 §6.2 as amended by RFC 6840 §5.1).
enum class NameRules : uint8_t {
    AsIs,        // never compressed; kept as received in canonical form (NSEC, SVCB, ...)
    Lowered,     // never compressed; lower-cased in canonical form (SRV, RRSIG, DNAME, ...)
    Compressed,  // may be compressed (the types of RFC 1035); lower-cased in canonical form
};

// Where the report's chain of record data steps (present/record_data.cpp) is entered for a type,
// in the chain's order: a type whose data a step does not take goes on to the following steps.
enum class ChainEntry : uint8_t {
    IPv4,
    IPv6,
    ZoneAuthority,
    SingleName,
    MailExchanger,
    RawBytes,
    WellKnownServices,
    Pointer,  // a single name again, after the raw bytes and the services
    HostInformation,
    MailboxInformation,
    Text,
    ServiceLocation,
    Layout,  // no step of its own: the text of its field layout, else the generic form
};

constexpr size_t kMaxRecordFields = 9;
using FieldLayout = std::array<FieldKind, kMaxRecordFields>;  // ends at the first End

// What the program knows of one record type. One row per type in record_types.cpp; adding a
// type is adding a row there.
struct RecordType {
    uint16_t code;
    std::u16string_view mnemonic;  // the report's Type column (the program's own vocabulary)
    std::string_view zoneName;     // the registry's spelling in zone files; empty: TYPEnnn there
    ChainEntry chain;              // how the report shows its data
    NameRules names;
    FieldLayout fields;            // the wire form of its data; empty when the program has none
    RecordNote note;
    PickerGroup group;
    uint8_t commonRank = 0;                // the order among the common types, from 1; 0 for the others
    std::u16string_view description = {};  // the picker's description (the common types only)

    constexpr bool HasLayout() const { return fields[0] != FieldKind::End; }
    // The report writes its data by walking its layout (types that have no chain step).
    constexpr bool ShownByLayout() const { return chain == ChainEntry::Layout && HasLayout(); }
    constexpr bool HasNames() const {
        for (FieldKind f : fields)
            if (MayHoldName(f)) return true;
        return false;
    }
    constexpr bool NamesCompressible() const { return names == NameRules::Compressed; }
    constexpr bool NamesLowerCased() const { return names != NameRules::AsIs; }
    // Offered where a type is asked for: the window's picker, the command line's completion.
    constexpr bool Queryable() const { return group != PickerGroup::None; }
};

// Every row, in code order.
std::span<const RecordType> RecordTypes();
// The row of a code, or null when the program has none for it. Constant time for the codes
// below 512, which is where records are (the report looks a type up for every record).
inline const RecordType* FindRecordType(uint16_t code);
// The row whose report mnemonic or zone spelling is `name`, in any case (ASCII), or null.
const RecordType* FindRecordTypeByName(std::string_view name);
// The picker's rows in its order: the common types by rank, then the other types of the first
// version, then the types defined since, each group in code order.
const std::vector<const RecordType*>& PickerTypes();

// The name of a type in vexor-query's JSON (TYPEname, rdataXXX): TXT for 16, else the report's
// mnemonic, else TYPEnnn.
std::string JsonTypeName(uint16_t code);

namespace record_types_detail {
inline constexpr uint16_t kDenseCodes = 512;
// The row + 1 of each code below kDenseCodes, 0 where it has none; built from the rows.
extern const std::array<uint8_t, kDenseCodes> kDenseIndex;
extern const RecordType kRows[];
const RecordType* FindHighCode(uint16_t code);
}  // namespace record_types_detail

inline const RecordType* FindRecordType(uint16_t code) {
    using namespace record_types_detail;
    if (code >= kDenseCodes) return FindHighCode(code);
    const uint8_t row = kDenseIndex[code];
    return row != 0 ? &kRows[row - 1] : nullptr;
}

}  // namespace vexor
