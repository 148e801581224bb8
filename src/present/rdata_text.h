#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexor {

// Text fields of record data in the zone-file form, made by the codec's one presentation text
// (presentation_text.h), with the characters that would end the field escaped as well.

// A character-string in double quotes ('"' as \").
void AppendQuotedText(std::u16string& out, const uint8_t* bytes, size_t count);
// Text without quotes (a CAA tag, an SvcParam value): '"', ';', '(' and ')' escaped with a
// backslash, a blank as \032.
void AppendBareText(std::u16string& out, const uint8_t* bytes, size_t count);

// Unsigned decimal of up to 64 bits.
void AppendDecimal64(std::u16string& out, uint64_t value);

}  // namespace vexor
