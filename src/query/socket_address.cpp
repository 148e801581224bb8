#include "query/socket_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace vexor {

SocketAddress MakeSocketAddress(const sockaddr_in& address) {
    SocketAddress a;
    std::memcpy(&a.storage, &address, sizeof address);
    a.length = sizeof address;
    return a;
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
