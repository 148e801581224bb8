#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexor {

// Text fields of record data in the zone-file form. Bytes from a reply never reach the text
// as mark-up or control characters: anything outside printable ASCII, and the characters that
// would end or open something ('"', '\\', '<'), are escaped.

// A character-string in double quotes.
void AppendQuotedText(std::u16string& out, const uint8_t* bytes, size_t count);
// Text without quotes (a CAA tag, an SvcParam value): blanks, ';', '(' and ')' escaped as well.
void AppendBareText(std::u16string& out, const uint8_t* bytes, size_t count);

// An IPv6 address in its conventional form (RFC 5952: 2001:db8::1).
void AppendZoneIPv6(std::u16string& out, const uint8_t bytes[16]);

// Unsigned decimal of up to 64 bits.
void AppendDecimal64(std::u16string& out, uint64_t value);

}  // namespace vexor
