#include "servers/server_form.h"

#include <sys/socket.h>

#include "servers/server_address.h"
#include "text/text_encoding.h"
#include "wire/idna_name.h"

namespace vexor {

namespace {

constexpr std::string_view kSchemeMark = "://";
constexpr size_t kMaxHostName = 253;
constexpr size_t kMaxLabel = 63;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f'); }

ServerFormParse Refused(std::string reason) {
    ServerFormParse p;
    p.error = std::move(reason);
    return p;
}

uint16_t DefaultPort(ServerScheme scheme) {
    switch (scheme) {
        case ServerScheme::Plain: return kPlainDnsPort;
        case ServerScheme::Tls: return kTlsDnsPort;
        case ServerScheme::Https: return kHttpsPort;
    }
    return kPlainDnsPort;
}

// A host name's letters, digits, '-' and '_' in labels of 1 to 63; one final dot is dropped.
// Letters beyond ASCII are turned into the A-label form first.
std::optional<std::string> HostName(std::string_view text, std::string& error) {
    std::string name;
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        name = Lowered(text);
    } else {
        const AsciiName converted = ToAsciiName(Utf8ToUtf16(text));
        if (!converted.ok) {
            error = "the host name has no IDNA form (" + Utf16ToUtf8(converted.problem) + ")";
            return std::nullopt;
        }
        name = Lowered(Utf16ToUtf8(converted.name));
    }
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (name.empty() || name.size() > kMaxHostName) {
        error = "the host name must be 1 to 253 characters";
        return std::nullopt;
    }
    size_t label = 0;
    for (char c : name) {
        if (c == '.') {
            if (label == 0) {
                error = "the host name has an empty label";
                return std::nullopt;
            }
            label = 0;
            continue;
        }
        const bool allowed = (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-' || c == '_';
        if (!allowed) {
            error = "the host name may hold only letters, digits, '-', '_' and dots";
            return std::nullopt;
        }
        if (++label > kMaxLabel) {
            error = "a label of the host name is longer than 63 characters";
            return std::nullopt;
        }
    }
    if (label == 0) {
        error = "the host name has an empty label";
        return std::nullopt;
    }
    // A last label of digits makes the whole an IPv4 address in a URL, and this one is not.
    const size_t lastDot = name.rfind('.');
    const std::string_view last = std::string_view(name).substr(lastDot == std::string::npos ? 0 : lastDot + 1);
    bool numeric = true;
    for (char c : last) numeric = numeric && IsDigit(c);
    if (numeric) {
        error = "not an IPv4 address";
        return std::nullopt;
    }
    return name;
}

// The path of an https:// server: printable ASCII without spaces, quotes, angle brackets,
// backslashes or a fragment; '%' only before two hex digits.
bool ValidPath(std::string_view path) {
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c <= 0x20 || c >= 0x7f) return false;
        if (std::string_view("\"<>\\^`{|}#").find(c) != std::string_view::npos) return false;
        if (c == '%' && (i + 2 >= path.size() || !IsHex(path[i + 1]) || !IsHex(path[i + 2]))) return false;
    }
    return true;
}

ServerFormParse ParsePlain(std::string_view text, PlainAddressRules rules) {
    std::optional<SocketAddress> address;
    if (rules == PlainAddressRules::Classic) address = ParseListServerAddress(Utf8ToUtf16(text));
    else address = ParseServerAddress(text, kPlainDnsPort);
    if (!address) return Refused("an IPv4 or IPv6 address, tls://HOST[:PORT] or https://HOST[:PORT]/PATH is needed");
    ServerFormParse p;
    p.form = PlainServerForm(*address);
    return p;
}

}  // namespace

ServerForm PlainServerForm(const SocketAddress& address) {
    ServerForm s;
    s.scheme = ServerScheme::Plain;
    s.host = ServerAddressText(address);
    s.address = address;
    s.port = kPlainDnsPort;
    return s;
}

ServerFormParse ParseServerForm(std::string_view text, PlainAddressRules rules) {
    const size_t mark = text.find(kSchemeMark);
    if (mark == std::string_view::npos) return ParsePlain(text, rules);

    ServerForm s;
    const std::string scheme = Lowered(text.substr(0, mark));
    if (scheme == "tls") s.scheme = ServerScheme::Tls;
    else if (scheme == "https") s.scheme = ServerScheme::Https;
    else return Refused("the scheme must be tls:// or https://");
    s.port = DefaultPort(s.scheme);

    const std::string_view rest = text.substr(mark + kSchemeMark.size());
    const size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    const std::string_view pathPart = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) return Refused("a user name has no place in a server's URL");

    // The host, bracketed for IPv6, then an optional ":PORT".
    std::string_view hostText;
    std::string_view portText;
    bool hasPort = false;
    bool bracketed = false;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return Refused("the '[' of an IPv6 address needs its ']'");
        hostText = authority.substr(1, close - 1);
        bracketed = true;
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return Refused("only ':PORT' may follow the ']' of an IPv6 address");
            portText = after.substr(1);
            hasPort = true;
        }
    } else {
        const size_t colon = authority.find(':');
        hostText = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            hasPort = true;
            if (portText.find(':') != std::string_view::npos) return Refused("an IPv6 address goes in brackets: [2001:db8::53]");
        }
    }
    if (hostText.empty()) return Refused("the server's host is missing");

    if (hasPort) {
        unsigned port = 0;
        bool ok = !portText.empty() && portText.size() <= 5;
        for (char c : portText) {
            ok = ok && IsDigit(c);
            if (ok) port = port * 10 + static_cast<unsigned>(c - '0');
        }
        if (!ok || port == 0 || port > 0xFFFF) return Refused("the port must be 1 to 65535");
        s.port = static_cast<uint16_t>(port);
    }

    if (bracketed) {
        // RFC 6874 writes the zone's '%' as "%25"; a bare '%' is taken too.
        std::string address(hostText);
        const size_t zone = address.find("%25");
        if (zone != std::string::npos) address.erase(zone + 1, 2);
        const std::optional<SocketAddress> v6 = ParseServerAddress(address, s.port);
        if (!v6 || v6->Family() != AF_INET6) return Refused("not an IPv6 address between the brackets");
        s.address = v6;
        s.host = ServerAddressText(*v6);
    } else if (const std::optional<SocketAddress> v4 = ParseServerAddress(hostText, s.port);
               v4 && v4->Family() == AF_INET) {
        s.address = v4;
        s.host = ServerAddressText(*v4);
    } else {
        std::string error;
        std::optional<std::string> name = HostName(hostText, error);
        if (!name) return Refused(error);
        s.host = std::move(*name);
    }

    if (s.scheme == ServerScheme::Tls) {
        if (!pathPart.empty() && pathPart != "/") return Refused("a tls:// server takes no path");
    } else if (pathPart.empty() || pathPart == "/") {
        // Nothing after the host: the usual path. (A lone "/" names the root, which no server uses
        // for DNS; a person who typed it meant "no path" too.)
        s.path = std::string(kDefaultHttpsPath);
    } else {
        if (pathPart[0] == '#') return Refused("a URL's #fragment has no place in a server's URL");
        if (pathPart[0] == '?') s.path = '/';
        s.path += pathPart;
        if (!ValidPath(s.path)) return Refused("the path may hold only printable ASCII without spaces, quotes or a #");
    }

    ServerFormParse p;
    p.form = std::move(s);
    return p;
}

std::optional<std::string> ParseTlsName(std::string_view text, std::string& error) {
    if (const std::optional<SocketAddress> address = ParseServerAddress(text, 0)) return NumericAddressText(*address);
    return HostName(text, error);
}

ServerFormParse ParseServerForm(std::u16string_view text, PlainAddressRules rules) {
    return ParseServerForm(Utf16ToUtf8(text), rules);
}

std::string UrlHostText(const ServerForm& form) {
    if (!form.address || form.address->Family() != AF_INET6) return form.host;
    std::string text = form.host;
    const size_t zone = text.find('%');
    if (zone != std::string::npos) text.insert(zone + 1, "25");
    return "[" + text + "]";
}

namespace {

std::string Url(const ServerForm& form, bool alwaysPort) {
    std::string text = form.scheme == ServerScheme::Tls ? "tls://" : "https://";
    text += UrlHostText(form);
    if (alwaysPort || form.port != DefaultPort(form.scheme)) {
        text += ':';
        text += std::to_string(form.port);
    }
    text += form.path;
    return text;
}

}  // namespace

std::string FormatServerForm(const ServerForm& form) {
    if (form.scheme == ServerScheme::Plain) return form.host;
    return Url(form, false);
}

std::string ServerFormUrl(const ServerForm& form) {
    if (form.scheme == ServerScheme::Plain) return form.host;
    return Url(form, true);
}

}  // namespace vexor
