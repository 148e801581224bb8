#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexor {

// Text fields of record data in the zone-file form, made by the codec's one presentation text
// (presentation_text.h), with the characters that would end the field escaped as well.

// Each writes to a std::u16string or a Utf8Text (text/text_out.h).

// A character-string in double quotes ('"' as \").
template <typename S>
void AppendQuotedText(S& out, const uint8_t* bytes, size_t count);
// Text without quotes (a CAA tag, an SvcParam value): '"', ';', '(' and ')' escaped with a
// backslash, a blank as \032.
template <typename S>
void AppendBareText(S& out, const uint8_t* bytes, size_t count);

// Unsigned decimal of up to 64 bits.
template <typename S>
void AppendDecimal64(S& out, uint64_t value);

}  // namespace vexor
