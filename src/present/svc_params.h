#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexor {

// The SvcParams of an SVCB / HTTPS record (RFC 9460), each after a blank as key=value: the
// keys by name (mandatory, alpn, no-default-alpn, port, ipv4hint, ech, ipv6hint) or keyNNNNN.
// False, with nothing appended, when a parameter runs past the bytes or a known key's value
// has the wrong length.
template <typename S>  // std::u16string or Utf8Text
bool AppendSvcParams(S& out, const uint8_t* bytes, size_t count);

}  // namespace vexor
