#include "servers/server_address.h"

#include <algorithm>

#include "servers/ipv4_address.h"

namespace vexor {

std::optional<SocketAddress> ParseListServerAddress(std::u16string_view text) {
    if (const std::optional<in_addr> v4 = ParseIPv4(text)) return SocketAddress(DnsServerAddress(*v4));
    // Every IPv6 text holds a colon; the others (a dotted text the rules above refused among
    // them) are no address here. Address texts are ASCII, so narrowing is exact for them.
    if (text.find(u':') == std::u16string_view::npos) return std::nullopt;
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c == 0 || c > 0x7e; })) return std::nullopt;
    const std::string narrow(text.begin(), text.end());
    std::optional<SocketAddress> parsed = ParseServerAddress(narrow, 53);
    if (!parsed || parsed->Family() != AF_INET6) return std::nullopt;
    return parsed;
}

std::u16string ListServerAddressText(const SocketAddress& address) {
    const std::string text = ServerAddressText(address);
    return std::u16string(text.begin(), text.end());
}

}  // namespace vexor
