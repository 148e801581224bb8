#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexor {

// The mnemonic of a record type / class code (only the low 16 bits count), or null when it has none.
const char16_t* TypeName(uint32_t code);
const char16_t* ClassName(uint32_t code);

// The report's Type and Class columns: the mnemonic, or TYPEnnn / CLASSnnn for a code without one.
void AppendTypeName(std::u16string& out, uint16_t code);
void AppendClassName(std::u16string& out, uint16_t code);
// The same written at p, which has room for kMaxCodeNameChars; return the position after.
constexpr size_t kMaxCodeNameChars = 10;  // OPENPGPKEY, TYPE65535, CLASS65535
// (C is char16_t, or char for UTF-8.)
template <typename C>
C* WriteTypeName(C* p, uint16_t code);
template <typename C>
C* WriteClassName(C* p, uint16_t code);

// A type inside record data (a signature's covered type, a type bitmap) in the zone-file form:
// the registry's spelling (TXT, NSAP-PTR), TYPEnnn for a code the registry does not name.
template <typename S>  // std::u16string or Utf8Text
void AppendZoneTypeName(S& out, uint16_t code);
template <typename C>
C* WriteZoneTypeName(C* p, uint16_t code);  // room for kMaxCodeNameChars

// A class as zone files and the command line write it: IN, CH, HS, NONE, ANY, else CLASSnnn.
std::string ZoneClassName(uint16_t code);
// Reads those spellings back, in any case (CLASSnnn too); nothing for any other text.
std::optional<uint16_t> ParseZoneClassName(std::string_view text);

// A header's response code by its registry name (NOERROR ... NOTZONE), else nullptr.
const char* ResponseCodeName(unsigned rcode);
// The same, else RCODEnnn.
std::string ResponseCodeMnemonic(unsigned rcode);

}  // namespace vexor
