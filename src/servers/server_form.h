#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/socket_address.h"

namespace vexor {

// How a server is asked: plain DNS (UDP, with the retry over TCP), DNS over TLS (RFC 7858) or
// DNS over HTTPS (RFC 8484).
enum class ServerScheme { Plain, Tls, Https };

inline constexpr uint16_t kPlainDnsPort = 53;
inline constexpr uint16_t kTlsDnsPort = 853;
inline constexpr uint16_t kHttpsPort = 443;
// The path an https:// server without one is asked at: the one RFC 8484's examples use.
inline constexpr std::string_view kDefaultHttpsPath = "/dns-query";

// A server as a person writes it: `ADDRESS`, `tls://HOST[:PORT]` or `https://HOST[:PORT][/PATH]`,
// where HOST is an IPv4 address, an IPv6 address in brackets (`[2001:db8::53]`, a zone as `%25eth0`
// or `%eth0`) or a host name.
struct ServerForm {
    ServerScheme scheme = ServerScheme::Plain;
    // An address in its shortest text (IPv6 with its "%zone", without brackets), or a host name in
    // lower case and its A-label (xn--) form, without a final dot.
    std::string host;
    // The address with the port, when `host` is one; a host name is looked up when it is asked.
    std::optional<SocketAddress> address;
    uint16_t port = kPlainDnsPort;  // as written, else the scheme's
    std::string path;               // https:// only: begins with '/' (kDefaultHttpsPath when none was written)

    bool Encrypted() const { return scheme != ServerScheme::Plain; }
    bool HasHostName() const { return !address.has_value(); }
};

// A plain server at this address (port 53 as the list keeps it).
ServerForm PlainServerForm(const SocketAddress& address);

// How the plain form's IPv4 address is read.
enum class PlainAddressRules {
    Numeric,  // inet_pton: four decimal numbers (vexor-query's -s)
    Classic,  // the server list's: a number with a leading 0 is octal (010.0.0.1 is 8.0.0.1)
};

struct ServerFormParse {
    std::optional<ServerForm> form;
    std::string error;  // when there is no form: why, as a phrase ("the port must be 1 to 65535")
};

// Reads a server's text. The scheme is taken in any case; a plain address gets port 53. Nothing
// is looked up; a zone must name an interface of this machine.
ServerFormParse ParseServerForm(std::string_view text, PlainAddressRules rules = PlainAddressRules::Numeric);
ServerFormParse ParseServerForm(std::u16string_view text, PlainAddressRules rules = PlainAddressRules::Numeric);

// The name a server's certificate must carry, as a person gives it instead of the URL's host
// (vexor-query's --tls-name): a host name (lower case, A-label form, no final dot) or an IPv4 or
// IPv6 address (its shortest text, no brackets). Nothing, with `error`, for anything else.
std::optional<std::string> ParseTlsName(std::string_view text, std::string& error);

// The text a list or a profile keeps: the address of a plain server (with its zone, whatever its
// port), the URL of another with its port only when it is not the scheme's. ParseServerForm reads
// it back to the same server.
std::string FormatServerForm(const ServerForm& form);
// The URL with its port always (`tls://127.0.0.17:853`, `https://[::1]:443/dns-query`); for a
// plain server, its address. The rows name an encrypted server this way.
std::string ServerFormUrl(const ServerForm& form);
// The host as a URL writes it: an IPv6 address in brackets, its zone as "%25".
std::string UrlHostText(const ServerForm& form);

}  // namespace vexor
