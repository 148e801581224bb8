#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexor {

// The types of an NSEC / NSEC3 / CSYNC type bitmap (RFC 4034 section 4.1.2: window blocks),
// each after a blank, as zone-file mnemonics. False, with nothing appended, when a block is
// malformed (a length of 0 or above 32, or running past the bytes).
template <typename S>  // std::u16string or Utf8Text
bool AppendTypeBitmap(S& out, const uint8_t* bytes, size_t count);

// The plain bitmap of an NXT record (RFC 2535: bit n stands for type n).
template <typename S>
bool AppendNxtBitmap(S& out, const uint8_t* bytes, size_t count);

}  // namespace vexor
