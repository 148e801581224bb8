/*
 * Turns address text into its reverse-lookup name, trying IPv4 first and then IPv6, and writes the
 * parsed bytes backwards.
 */
#include "wire/reverse_name.h"

#include <arpa/inet.h>

namespace vexor {

std::optional<std::string> ReverseLookupName(std::string_view address) {
    const std::string text(address);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        // s_addr is in network byte order, so b[3] is the last octet written.
        const auto* b = reinterpret_cast<const unsigned char*>(&v4.s_addr);
        std::string name;
        for (int i = 3; i >= 0; --i) {
            name += std::to_string(b[i]);
            name += '.';
        }
        return name + "in-addr.arpa.";
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string name;
        for (int i = 15; i >= 0; --i) {
            // Low nibble first, since the name runs backwards: byte 0x2a gives "a.2.".
            name += kHex[v6.s6_addr[i] & 0x0F];
            name += '.';
            name += kHex[v6.s6_addr[i] >> 4];
            name += '.';
        }
        return name + "ip6.arpa.";
    }
    return std::nullopt;
}

}  // namespace vexor
