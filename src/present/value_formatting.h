#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexor {

// "%u.%u.%u.%u" of the four bytes as they lie in memory (network order): the first byte first.
std::u16string FormatIPv4(uint32_t address);
// The text form of RFC 5952: lower-case hex groups without leading zeros, the longest run of
// two or more zero groups (the first on a tie) written "::", IPv4-mapped as ::ffff:192.0.2.1.
std::u16string FormatIPv6(const uint8_t bytes[16]);
// "0", or the non-zero parts among days, hours, minutes, seconds: "1d, 1h, 1m, 1s".
std::u16string FormatDuration(uint32_t seconds);
// Upper-case hex pairs separated by blanks, at most 128 of them, then " <...too long>".
// Reads at most min(count, 128) bytes.
std::u16string FormatHexDump(const uint8_t* bytes, uint16_t count);
// "ICMP", "IGMP", "TCP", "UDP", or the number in decimal.
std::u16string ProtocolName(uint8_t protocol);

// The same, appended to `out` (the report builds its rows without temporaries): a
// std::u16string or a Utf8Text (text/text_out.h).
template <typename S>
void AppendIPv4(S& out, const uint8_t bytes[4]);
template <typename S>
void AppendIPv6(S& out, const uint8_t bytes[16]);
template <typename S>
void AppendDuration(S& out, uint32_t seconds);
template <typename S>
void AppendHexDump(S& out, const uint8_t* bytes, uint16_t count);
template <typename S>
void AppendProtocolName(S& out, uint8_t protocol);

}  // namespace vexor
