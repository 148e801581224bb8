#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

// Uncompressed wire names, as the validator keeps them: lower case, to the root's zero.
using WireName = std::vector<uint8_t>;

// The labels of a well-formed uncompressed wire name, leftmost first (views into it).
std::vector<std::span<const uint8_t>> NameLabelsOf(std::span<const uint8_t> name);

// The number of labels, the root not counted.
int NameLabelCount(std::span<const uint8_t> name);

// The rightmost `keep` labels of a name (all of them when it has fewer).
WireName NameSuffix(std::span<const uint8_t> name, int keep);

// Whether `name` is `ancestor` or lies below it (both lower case).
bool NameIsBelowOrEqual(std::span<const uint8_t> name, std::span<const uint8_t> ancestor);

// The canonical order of names (RFC 4034 §6.1): label by label from the right, each label's bytes
// in lower case compared as unsigned octets. <0, 0, >0.
int CompareCanonicalNames(std::span<const uint8_t> a, std::span<const uint8_t> b);

// "www.example.test." with each byte that is not a letter, digit, '-', '_' or '*' as "\DDD" or
// "\." ; the root is ".".
std::string WireNameText(std::span<const uint8_t> name);

// Reads a name in presentation form ("example.test", "example.test.", "\046"...) into lower-case
// wire form; false when it is not a name.
bool TextToWireName(std::string_view text, WireName& out);

// "*." before a name.
WireName WildcardOf(std::span<const uint8_t> name);

// Whether a type bitmap (RFC 4034 §4.1.2) holds `type`; false also for a malformed one.
bool TypeBitmapHas(std::span<const uint8_t> bitmap, uint16_t type);

// The NSEC3 hash (RFC 5155 §5) of a name, with SHA-1 (algorithm 1, the only one defined), its
// salt and extra iterations; empty for another algorithm.
std::vector<uint8_t> Nsec3Hash(std::span<const uint8_t> name, uint8_t algorithm, uint16_t iterations,
                               std::span<const uint8_t> salt);

// Decodes base32hex without padding (RFC 4648 §7), in any case; false for any other character.
bool DecodeBase32Hex(std::string_view text, std::vector<uint8_t>& out);

}  // namespace vexor
