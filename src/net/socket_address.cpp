/*
 * Turns typed server addresses into socket addresses and back into text, and reads, changes and
 * compares their parts. Either family's structure is copied to the front of one generic storage,
 * with its own size as the length. Code that reads an address back checks family and length first,
 * directly or through NumericAddressText, before viewing the storage as that structure again.
 * Ports are stored in network order and converted on the way in and out.
 */
#include "net/socket_address.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <cstring>

namespace vexor {

SocketAddress::SocketAddress(const sockaddr_in& address) : length(sizeof address) {
    std::memcpy(&storage, &address, sizeof address);
}

SocketAddress::SocketAddress(const sockaddr_in6& address) : length(sizeof address) {
    std::memcpy(&storage, &address, sizeof address);
}

SocketAddress MakeSocketAddress(const sockaddr_in& address) { return SocketAddress(address); }

SocketAddress MakeSocketAddress(const sockaddr_in6& address) { return SocketAddress(address); }

std::optional<SocketAddress> ParseServerAddress(std::string_view text, uint16_t port) {
    // No address text is longer than an IPv6 one with a zone of an interface name's length.
    if (text.empty() || text.size() > INET6_ADDRSTRLEN + IF_NAMESIZE) return std::nullopt;
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string whole(text);
    sockaddr_in v4{};
    if (inet_pton(AF_INET, whole.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        return MakeSocketAddress(v4);
    }
    // inet_pton takes no zone, so "fe80::1%eth0" is split into "fe80::1" and "eth0". Without a
    // '%', substr up to npos keeps the whole text.
    const size_t percent = whole.find('%');
    const std::string address = whole.substr(0, percent);
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) != 1) return std::nullopt;
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    if (percent != std::string::npos) {
        const std::string zone = whole.substr(percent + 1);
        if (zone.empty()) return std::nullopt;
        unsigned index = if_nametoindex(zone.c_str());
        // A name wins over a number: digits are converted only when no interface is called that.
        // Nine digits give at most 999999999, which fits an unsigned and keeps stoul from
        // throwing. A zone of "0" stays 0 and is refused below.
        if (index == 0 && zone.find_first_not_of("0123456789") == std::string::npos && zone.size() <= 9)
            index = static_cast<unsigned>(std::stoul(zone));
        if (index == 0) return std::nullopt;
        v6.sin6_scope_id = index;
    }
    return MakeSocketAddress(v6);
}

uint16_t SocketPort(const SocketAddress& address) {
    if (address.Family() == AF_INET && address.length >= static_cast<socklen_t>(sizeof(sockaddr_in)))
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address.storage)->sin_port);
    if (address.Family() == AF_INET6 && address.length >= static_cast<socklen_t>(sizeof(sockaddr_in6)))
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address.storage)->sin6_port);
    return 0;
}

void SetSocketPort(SocketAddress& address, uint16_t port) {
    // An address of neither family, such as a default-made one, is left unchanged.
    if (address.Family() == AF_INET) reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port = htons(port);
    if (address.Family() == AF_INET6) reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_port = htons(port);
}

bool SameSocketAddress(const SocketAddress& a, const SocketAddress& b) {
    // Two default-made addresses pass this check, both with family and port 0, but reach the false
    // at the end: an address that is not understood equals nothing, not even itself.
    if (a.Family() != b.Family() || SocketPort(a) != SocketPort(b)) return false;
    if (a.Family() == AF_INET && a.length >= static_cast<socklen_t>(sizeof(sockaddr_in)) &&
        b.length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        return reinterpret_cast<const sockaddr_in*>(&a.storage)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(&b.storage)->sin_addr.s_addr;
    }
    if (a.Family() == AF_INET6 && a.length >= static_cast<socklen_t>(sizeof(sockaddr_in6)) &&
        b.length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        const auto* x = reinterpret_cast<const sockaddr_in6*>(&a.storage);
        const auto* y = reinterpret_cast<const sockaddr_in6*>(&b.storage);
        // Compared field by field, so a differing IPv6 flow label does not make two addresses
        // differ.
        return std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof x->sin6_addr) == 0 &&
               x->sin6_scope_id == y->sin6_scope_id;
    }
    return false;
}

std::string ServerAddressText(const SocketAddress& address) {
    std::string text = NumericAddressText(address);
    // Text is non-empty only if NumericAddressText found the length sufficient, so the scope can
    // be read here.
    if (address.Family() == AF_INET6 && !text.empty()) {
        const unsigned scope = reinterpret_cast<const sockaddr_in6*>(&address.storage)->sin6_scope_id;
        if (scope != 0) {
            char name[IF_NAMESIZE] = "";
            text += '%';
            // With scope 2, "fe80::1" becomes "fe80::1%eth0" if interface 2 has that name, else
            // "fe80::1%2".
            text += if_indextoname(scope, name) != nullptr ? std::string(name) : std::to_string(scope);
        }
    }
    return text;
}

std::string NumericAddressText(const SocketAddress& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.Family() == AF_INET && address.length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address.storage);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    } else if (address.Family() == AF_INET6 && address.length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address.storage);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    }
    return text;
}

}  // namespace vexor
