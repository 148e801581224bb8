#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexor {

// The mnemonic of a DNSSEC algorithm number (13 gives ECDSAP256SHA256), or null when it has none.
const char16_t* DnssecAlgorithmName(uint8_t algorithm);

// The key tag of a key record's data (flags, protocol, algorithm, key), RFC 4034 Appendix B.
uint16_t KeyTag(const uint8_t* rdata, size_t length);

// A signature time (seconds since 1970, UTC) as YYYYMMDDHHmmSS.
template <typename S>  // std::u16string or Utf8Text
void AppendSignatureTime(S& out, uint32_t seconds);

}  // namespace vexor
