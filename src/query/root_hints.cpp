#include "query/root_hints.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "query/trace_names.h"

namespace vexor {

namespace {

// Larger than any list of root servers: what is past it is not a hints file.
constexpr size_t kMaxHintsFileBytes = 1 << 20;

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size() || line[i] == ';') break;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ';') ++i;
        fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

bool IsTtl(std::string_view field) {
    return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsClass(std::string_view field) {
    return EqualsNoCase(field, "IN") || EqualsNoCase(field, "CH") || EqualsNoCase(field, "HS");
}

std::optional<SocketAddress> AddressOf(std::string_view text, int family) {
    const std::string s(text);
    if (family == AF_INET) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(53);
        if (inet_pton(AF_INET, s.c_str(), &a.sin_addr) != 1) return std::nullopt;
        return SocketAddress(a);
    }
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(53);
    if (inet_pton(AF_INET6, s.c_str(), &a.sin6_addr) != 1) return std::nullopt;
    return SocketAddress(a);
}

// Host names only: a file that names a server otherwise is not a list of root servers.
bool PlainName(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    });
}

}  // namespace

RootHints ParseRootHints(std::string_view text) {
    RootHints hints;
    struct Address {
        std::string owner;
        SocketAddress address;
    };
    std::vector<Address> addresses;
    std::string owner;  // a line that begins with a blank has the previous line's owner
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string_view> fields = Fields(line);
        if (fields.empty() || fields[0].front() == '$') continue;
        size_t i = 0;
        if (line.front() != ' ' && line.front() != '\t') owner = CanonicalName(fields[i++]);
        if (!PlainName(owner)) continue;
        while (i < fields.size() && (IsTtl(fields[i]) || IsClass(fields[i]))) ++i;
        if (i + 1 >= fields.size()) continue;
        const std::string_view type = fields[i];
        const std::string_view data = fields[i + 1];
        if (EqualsNoCase(type, "NS") && owner == ".") {
            const std::string name = CanonicalName(data);
            if (!PlainName(name)) continue;
            const bool known = std::any_of(hints.servers.begin(), hints.servers.end(),
                                           [&](const ZoneServer& s) { return s.name == name; });
            if (!known) hints.servers.push_back({name, {}});
        } else if (EqualsNoCase(type, "A") || EqualsNoCase(type, "AAAA")) {
            if (auto a = AddressOf(data, EqualsNoCase(type, "A") ? AF_INET : AF_INET6)) addresses.push_back({owner, *a});
        }
    }
    for (const Address& a : addresses)
        for (ZoneServer& s : hints.servers)
            if (s.name == a.owner) s.addresses.push_back(a.address);
    if (hints.servers.empty()) hints.problem = "it names no root server (no NS record for \".\")";
    return hints;
}

RootHints ReadRootHints(const std::string& path) {
    RootHints hints;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        hints.problem = std::strerror(errno);
        return hints;
    }
    std::string text;
    char buffer[4096];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        if (text.size() > kMaxHintsFileBytes) {
            hints.problem = "the file is too large for a root hints file";
            return hints;
        }
    }
    if (file.bad()) {
        hints.problem = std::strerror(errno);
        return hints;
    }
    return ParseRootHints(text);
}

}  // namespace vexor
