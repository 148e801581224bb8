#pragma once
#include <netinet/in.h>

#include <string>
#include <vector>

namespace vexor {

// The system's IPv4 DNS servers, in order: the "nameserver" lines of resolvConf; where the only
// one is the local stub 127.0.0.53, those of stubResolvConf instead. Missing files give none.
std::vector<in_addr> ReadAdapterServers(const std::string& resolvConf = "/etc/resolv.conf",
                                        const std::string& stubResolvConf = "/run/systemd/resolve/resolv.conf");

}  // namespace vexor
