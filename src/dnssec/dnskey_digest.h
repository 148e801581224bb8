#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace vexor {

// The key tag of a DNSKEY record's data (RFC 4034 Appendix B; for algorithm 1, B.1).
uint16_t DnskeyKeyTag(std::span<const uint8_t> dnskeyRdata);

// Whether a DS digest type is one this program computes: 1 SHA-1, 2 SHA-256, 4 SHA-384.
bool DsDigestSupported(uint8_t digestType);

// The digest a DS record holds for a DNSKEY (RFC 4034 §5.1.4): the hash of the key's owner name
// in canonical form, then the key's record data. `owner` is its uncompressed wire form, in any
// case. False when the digest type is not supported or the owner is not a well-formed name.
bool DsDigest(std::span<const uint8_t> owner, std::span<const uint8_t> dnskeyRdata, uint8_t digestType,
              std::vector<uint8_t>& out);

enum class DsMatch : uint8_t {
    Match,
    NoMatch,            // another key tag, algorithm or digest
    UnsupportedDigest,  // a digest type not computed here: neither proof nor disproof
    Malformed,          // the DS data is shorter than its fixed fields or the owner is not a name
};

// Whether a DS record's data names the DNSKEY of `owner` given by its record data.
DsMatch MatchDs(std::span<const uint8_t> owner, std::span<const uint8_t> dsRdata, std::span<const uint8_t> dnskeyRdata);

}  // namespace vexor
