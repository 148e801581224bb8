#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "net/socket_address.h"

namespace vexor {

// Where a trace starts: Debian's list of the root servers (package dns-root-data).
inline constexpr const char* kDefaultRootHintsPath = "/usr/share/dns/root.hints";

// A server of a zone as a trace knows it: its name (lower case, with its final dot) and the
// addresses known for it, port 53; none when it came without glue.
struct ZoneServer {
    std::string name;
    std::vector<SocketAddress> addresses;
};

struct RootHints {
    std::vector<ZoneServer> servers;  // in the order the file names them
    std::string problem;              // why there are none: the file cannot be read, or names no server
};

// Reads root hints in zone-file form: NS records owned by "." name the servers, their A and AAAA
// records give the addresses. Other records, directives ($TTL ...), comments and a TTL or class
// before the type are passed over. A server without an address is kept (a trace resolves it);
// an address that does not parse is dropped.
RootHints ParseRootHints(std::string_view text);
// The same for a file; a file larger than any hints file is refused.
RootHints ReadRootHints(const std::string& path);

}  // namespace vexor
