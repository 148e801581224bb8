#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexor {

// The data of a LOC record (RFC 1876, version 0) as
// "42 21 54.000 N 71 6 18.000 W -24.00m 30m 10000m 10m". False, with nothing appended, for
// another version, another length, or a size or precision whose digits are not 0 to 9.
template <typename S>  // std::u16string or Utf8Text
bool AppendLocation(S& out, const uint8_t* bytes, size_t count);

}  // namespace vexor
