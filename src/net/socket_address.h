#pragma once
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexor {

// A server's socket address of any family, as the socket calls take it.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    SocketAddress() = default;
    // Either family's address converts as it is: callers that hold one need not know the other.
    SocketAddress(const sockaddr_in& address);   // NOLINT: implicit on purpose
    SocketAddress(const sockaddr_in6& address);  // NOLINT: implicit on purpose

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    int Family() const { return storage.ss_family; }
};

SocketAddress MakeSocketAddress(const sockaddr_in& address);
SocketAddress MakeSocketAddress(const sockaddr_in6& address);

// A server address as typed: a dotted IPv4 address, or an IPv6 address in any RFC 4291 text form
// with an optional "%zone" (an interface name or number, kept as the scope). Numbers only: no
// name is ever looked up. Nothing for anything else, or for a zone no interface has.
std::optional<SocketAddress> ParseServerAddress(std::string_view text, uint16_t port);

// The port, in host order; 0 for a family that is not understood.
uint16_t SocketPort(const SocketAddress& address);
void SetSocketPort(SocketAddress& address, uint16_t port);

// Same address, family, port (and IPv6 scope).
bool SameSocketAddress(const SocketAddress& a, const SocketAddress& b);

// The address in its numeric form ("192.0.2.1", "2001:db8::1"), without the port; empty for a
// family or length that is not understood.
std::string NumericAddressText(const SocketAddress& address);
// The same with an IPv6 scope as "%zone" (the interface's name, or its number when it has none).
std::string ServerAddressText(const SocketAddress& address);

}  // namespace vexor
