#pragma once
#include <string>
#include <vector>

#include "net/socket_address.h"

namespace vexor {

// The system's DNS servers of both families, in order (port 53; an IPv6 one keeps its "%zone"):
// the "nameserver" lines of resolvConf; where the only one is the local stub 127.0.0.53, those of
// stubResolvConf instead. Missing files give none.
std::vector<SocketAddress> ReadAdapterServerAddresses(
    const std::string& resolvConf = "/etc/resolv.conf",
    const std::string& stubResolvConf = "/run/systemd/resolve/resolv.conf");

}  // namespace vexor
