/*
 * Collects DNS server addresses from resolver configuration files, in file order. The second file
 * is read only when the first yields nothing but the local stub.
 */
#include "servers/adapter_servers.h"

#include <arpa/inet.h>

#include <fstream>
#include <sstream>

#include "net/socket_address.h"

namespace vexor {

namespace {

// Every "nameserver" line that holds an address of either family (an IPv6 one with its zone).
std::vector<SocketAddress> ReadNameservers(const std::string& path) {
    std::vector<SocketAddress> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, value;
        // A line with fewer than two words is skipped, and words after the second are ignored.
        if (!(words >> key >> value) || key != "nameserver") continue;
        if (auto address = ParseServerAddress(value, 53)) out.push_back(*address);
    }
    return out;
}

bool IsLocalStub(const SocketAddress& a) {
    return a.Family() == AF_INET && NumericAddressText(a) == "127.0.0.53";
}

}  // namespace

std::vector<SocketAddress> ReadAdapterServerAddresses(const std::string& resolvConf,
                                                      const std::string& stubResolvConf) {
    std::vector<SocketAddress> servers = ReadNameservers(resolvConf);
    // A stub listed beside another server does not count: the list then stays as it is.
    if (servers.size() == 1 && IsLocalStub(servers[0])) {
        std::vector<SocketAddress> upstream = ReadNameservers(stubResolvConf);
        // With no upstream found, the stub itself is returned.
        if (!upstream.empty()) return upstream;
    }
    return servers;
}

}  // namespace vexor
