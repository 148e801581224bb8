/*
 * Turns record type, class and response codes into text, and reads class text back into a code.
 * Two vocabularies are kept apart: the report's comes from a RecordType's mnemonic and a switch
 * over classes, the zone-file one from zoneName and kZoneClasses, so class 3 is CHAOS in one and
 * CH in the other. The pointer writers return the position after the last character and check no
 * bounds, so the caller must provide the room. The Append functions get that room from a TextTail
 * on the string and store the returned position back through At().
 */
#include "wire/type_names.h"

#include <iterator>
#include <string>
#include <string_view>

#include "wire/record_types.h"
#include "text/decimal.h"
#include "text/text_tail.h"

namespace vexor {

namespace {

using namespace std::string_view_literals;

// The report's mnemonic from the table of record types, empty when the code has none.
std::u16string_view TypeMnemonic(uint32_t code) {
    // The cast drops the upper half of the code, so 0x10001 is looked up as type 1.
    const RecordType* type = FindRecordType(static_cast<uint16_t>(code));
    return type != nullptr ? type->mnemonic : std::u16string_view();
}

std::u16string_view ClassMnemonic(uint32_t code) {
    // Masked to match TypeMnemonic: 0x10001 is IN here as well.
    switch (code & 0xFFFF) {
    case 1: return u"IN"sv;
    case 2: return u"CSNET"sv;
    case 3: return u"CHAOS"sv;
    case 4: return u"HESIOD"sv;
    case 254: return u"NONE"sv;
    case 255: return u"ALL"sv;
    default: return {};
    }
}

// The mnemonic, or the prefix and the code: at most 10 characters.
template <typename C>
C* WriteCodeName(C* p, std::u16string_view mnemonic, std::u16string_view prefix, uint16_t code) {
    // The longest fallback, CLASS and 65535, fills the 10 characters exactly. A mnemonic is copied
    // without a length check, so new table entries must keep to the same limit.
    if (mnemonic.empty()) {
        for (char16_t c : prefix) *p++ = static_cast<C>(c);
        return WriteDecimal(p, code);
    }
    for (char16_t c : mnemonic) *p++ = static_cast<C>(c);
    return p;
}

}  // namespace

// String literals end in a zero, so a mnemonic's data is a C string.
const char16_t* TypeName(uint32_t code) {
    const std::u16string_view name = TypeMnemonic(code);
    return name.empty() ? nullptr : name.data();
}

const char16_t* ClassName(uint32_t code) {
    const std::u16string_view name = ClassMnemonic(code);
    return name.empty() ? nullptr : name.data();
}

template <typename C>
C* WriteTypeName(C* p, uint16_t code) {
    return WriteCodeName(p, TypeMnemonic(code), u"TYPE"sv, code);
}
// The template bodies live in this source file, so other sources can link only to the character
// types instantiated here.
template char16_t* WriteTypeName(char16_t*, uint16_t);
template char* WriteTypeName(char*, uint16_t);

template <typename C>
C* WriteClassName(C* p, uint16_t code) {
    return WriteCodeName(p, ClassMnemonic(code), u"CLASS"sv, code);
}
template char16_t* WriteClassName(char16_t*, uint16_t);
template char* WriteClassName(char*, uint16_t);

void AppendTypeName(std::u16string& out, uint16_t code) {
    TextTail tail(out, kMaxCodeNameChars);
    tail.At() = WriteTypeName(tail.At(), code);
}

void AppendClassName(std::u16string& out, uint16_t code) {
    TextTail tail(out, kMaxCodeNameChars);
    tail.At() = WriteClassName(tail.At(), code);
}

template <typename C>
C* WriteZoneTypeName(C* p, uint16_t code) {
    // Where the program's own vocabulary departs from the registry, zone files use the registry's.
    const RecordType* type = FindRecordType(code);
    // Passing an empty mnemonic forces TYPEnnn, even for a type that has a report mnemonic but no
    // zoneName.
    if (type == nullptr || type->zoneName.empty()) return WriteCodeName(p, {}, u"TYPE"sv, code);
    for (char c : type->zoneName) *p++ = static_cast<C>(c);
    return p;
}
template char16_t* WriteZoneTypeName(char16_t*, uint16_t);
template char* WriteZoneTypeName(char*, uint16_t);

template <typename S>
void AppendZoneTypeName(S& out, uint16_t code) {
    TextTail tail(out, kMaxCodeNameChars);
    tail.At() = WriteZoneTypeName(tail.At(), code);
}
template void AppendZoneTypeName(std::u16string&, uint16_t);
template void AppendZoneTypeName(Utf8Text&, uint16_t);

namespace {
struct ZoneClass {
    uint16_t code;
    std::string_view name;
};
// Serves both writing and parsing. Names must be upper case, because SameLetters folds only the
// text it compares with them.
constexpr ZoneClass kZoneClasses[] = {{1, "IN"}, {3, "CH"}, {4, "HS"}, {254, "NONE"}, {255, "ANY"}};

// Folds ASCII letters of a alone, whatever the locale; b must already be upper case.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i]) return false;
    }
    return true;
}
}  // namespace

std::string ZoneClassName(uint16_t code) {
    for (const ZoneClass& c : kZoneClasses)
        if (c.code == code) return std::string(c.name);
    return "CLASS" + std::to_string(code);
}

std::optional<uint16_t> ParseZoneClassName(std::string_view text) {
    for (const ZoneClass& c : kZoneClasses)
        if (SameLetters(text, c.name)) return c.code;
    // CLASS and one to five digits. The upper limit also keeps the sum below at 99999 or less, so
    // it cannot overflow.
    if (text.size() < 6 || text.size() > 10 || !SameLetters(text.substr(0, 5), "CLASS")) return std::nullopt;
    uint32_t value = 0;
    for (char c : text.substr(5)) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    // CLASS65536 passes the length and digit tests and is refused here; CLASS00001 is accepted as
    // 1.
    if (value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

const char* ResponseCodeName(unsigned rcode) {
    static constexpr const char* kNames[] = {"NOERROR",  "FORMERR", "SERVFAIL", "NXDOMAIN", "NOTIMP", "REFUSED",
                                             "YXDOMAIN", "YXRRSET", "NXRRSET",  "NOTAUTH",  "NOTZONE"};
    // The code is the index, so the order of the names is their numbering; 11 is the first code
    // without one.
    return rcode < std::size(kNames) ? kNames[rcode] : nullptr;
}

std::string ResponseCodeMnemonic(unsigned rcode) {
    const char* name = ResponseCodeName(rcode);
    return name != nullptr ? std::string(name) : "RCODE" + std::to_string(rcode);
}

}  // namespace vexor
