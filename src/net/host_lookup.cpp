#include "net/host_lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "net/socket.h"

namespace vexor {

HostLookup LookUpHost(const std::string& host, uint16_t port) {
    HostLookup result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // No AI_ADDRCONFIG: on a machine with loopback alone it would hide every IPv4 address.
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        result.problem = rc == EAI_SYSTEM ? SystemErrorText(errno) : gai_strerror(rc);
        return result;
    }
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        SocketAddress address;
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        SetSocketPort(address, port);
        // Each address once, though the system lists it for every protocol it knows.
        bool seen = false;
        for (const SocketAddress& other : result.addresses) seen = seen || SameSocketAddress(other, address);
        if (!seen) result.addresses.push_back(address);
    }
    freeaddrinfo(list);
    if (result.addresses.empty()) result.problem = "no IPv4 or IPv6 address";
    return result;
}

}  // namespace vexor
