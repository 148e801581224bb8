#include "servers/adapter_servers.h"

#include <arpa/inet.h>

#include <fstream>
#include <sstream>

namespace vexor {

namespace {

std::vector<in_addr> ReadNameservers(const std::string& path) {
    std::vector<in_addr> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key >> value) || key != "nameserver") continue;
        in_addr addr{};
        if (inet_pton(AF_INET, value.c_str(), &addr) == 1) out.push_back(addr);
    }
    return out;
}

}  // namespace

std::vector<in_addr> ReadAdapterServers(const std::string& resolvConf, const std::string& stubResolvConf) {
    std::vector<in_addr> servers = ReadNameservers(resolvConf);
    if (servers.size() == 1 && servers[0].s_addr == htonl(0x7F000035)) {
        std::vector<in_addr> upstream = ReadNameservers(stubResolvConf);
        if (!upstream.empty()) return upstream;
    }
    return servers;
}

}  // namespace vexor
