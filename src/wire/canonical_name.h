#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexor {

// Reads the name at `pos` of a received message in canonical form: uncompressed (pointers
// followed, at most 127 hops) and in ASCII lower case, into `out` (replacing what it held); sets
// `end` to where the name ends in place. False when it runs past the message, loops or is too long.
bool ReadCanonicalName(const uint8_t* data, size_t size, size_t pos, std::vector<uint8_t>& out, size_t& end);

}  // namespace vexor
