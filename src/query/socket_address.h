#pragma once
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

namespace vexor {

// A server's socket address of any family, as the socket calls take it.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    int Family() const { return storage.ss_family; }
};

SocketAddress MakeSocketAddress(const sockaddr_in& address);

// The address in its numeric form ("192.0.2.1", "2001:db8::1"), without the port; empty for a
// family or length that is not understood.
std::string NumericAddressText(const SocketAddress& address);

}  // namespace vexor
