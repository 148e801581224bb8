#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vexor {

// The PTR name of an address written as usual: "192.0.2.80" gives "80.2.0.192.in-addr.arpa.",
// an IPv6 address its 32 nibbles under "ip6.arpa.". Nothing for text that is neither.
std::optional<std::string> ReverseLookupName(std::string_view address);

}  // namespace vexor
