#include "wire/type_names.h"

#include <string_view>

#include "wire/record_types.h"
#include "text/decimal.h"
#include "text/text_tail.h"

namespace vexor {

namespace {

using namespace std::string_view_literals;

// The report's mnemonic from the table of record types, empty when the code has none.
std::u16string_view TypeMnemonic(uint32_t code) {
    const RecordType* type = FindRecordType(static_cast<uint16_t>(code));
    return type != nullptr ? type->mnemonic : std::u16string_view();
}

std::u16string_view ClassMnemonic(uint32_t code) {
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
char16_t* WriteCodeName(char16_t* p, std::u16string_view mnemonic, std::u16string_view prefix, uint16_t code) {
    if (mnemonic.empty()) {
        for (char16_t c : prefix) *p++ = c;
        return WriteDecimal(p, code);
    }
    for (char16_t c : mnemonic) *p++ = c;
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

char16_t* WriteTypeName(char16_t* p, uint16_t code) { return WriteCodeName(p, TypeMnemonic(code), u"TYPE"sv, code); }

char16_t* WriteClassName(char16_t* p, uint16_t code) {
    return WriteCodeName(p, ClassMnemonic(code), u"CLASS"sv, code);
}

void AppendTypeName(std::u16string& out, uint16_t code) {
    TextTail tail(out, kMaxCodeNameChars);
    tail.At() = WriteTypeName(tail.At(), code);
}

void AppendClassName(std::u16string& out, uint16_t code) {
    TextTail tail(out, kMaxCodeNameChars);
    tail.At() = WriteClassName(tail.At(), code);
}

char16_t* WriteZoneTypeName(char16_t* p, uint16_t code) {
    // Where the program's own vocabulary departs from the registry, zone files use the registry's.
    const RecordType* type = FindRecordType(code);
    if (type == nullptr || type->zoneName.empty()) return WriteCodeName(p, {}, u"TYPE"sv, code);
    for (char c : type->zoneName) *p++ = static_cast<char16_t>(c);
    return p;
}

void AppendZoneTypeName(std::u16string& out, uint16_t code) {
    TextTail tail(out, kMaxCodeNameChars);
    tail.At() = WriteZoneTypeName(tail.At(), code);
}

}  // namespace vexor
