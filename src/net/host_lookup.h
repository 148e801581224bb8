#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/socket_address.h"

namespace vexor {

struct HostLookup {
    std::vector<SocketAddress> addresses;  // in the system's order, with the port
    std::string problem;                   // the resolver's words, when there is none
};

// Looks a host name up with the system's resolver (getaddrinfo: /etc/hosts, then DNS as the
// system is set up), IPv4 and IPv6 alike, in the order the system prefers. Blocks for as long as
// the resolver takes: never on a user-interface thread.
HostLookup LookUpHost(const std::string& host, uint16_t port);

}  // namespace vexor
