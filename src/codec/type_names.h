#pragma once
#include <cstdint>
#include <string>

namespace vexor {

// The mnemonic of a record type / class code (only the low 16 bits count), or null when it has none.
const char16_t* TypeName(uint32_t code);
const char16_t* ClassName(uint32_t code);

// The report's Type and Class columns: the mnemonic, or TYPEnnn / CLASSnnn for a code without one.
void AppendTypeName(std::u16string& out, uint16_t code);
void AppendClassName(std::u16string& out, uint16_t code);

// A type inside record data (a signature's covered type, a type bitmap) in the zone-file form:
// the registry's spelling (TXT, NSAP-PTR), TYPEnnn for a code the registry does not name.
void AppendZoneTypeName(std::u16string& out, uint16_t code);

}  // namespace vexor
