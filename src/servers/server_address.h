#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "net/socket_address.h"

namespace vexor {

// A server's address as the window's list takes it from a person or the profile, port 53: a dotted
// IPv4 address under ParseIPv4's rules, or an IPv6 address in any RFC 4291 text form with an optional
// "%zone" (an interface that exists). Numbers only, never a name lookup; nothing for anything else.
std::optional<SocketAddress> ParseListServerAddress(std::u16string_view text);

// The list's and the profile's text of a server: dotted IPv4, or RFC 5952 IPv6 with its "%zone";
// ParseListServerAddress reads it back to the same address.
std::u16string ListServerAddressText(const SocketAddress& address);

}  // namespace vexor
