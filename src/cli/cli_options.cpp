#include "cli/cli_options.h"

#include <arpa/inet.h>

#include "wire/opt_record_writer.h"
#include "wire/reverse_name.h"
#include "wire/record_types.h"

namespace vexor {

const char kUsage[] =
    "Usage: vexor-query [options] NAME [TYPE ...]\n"
    "       vexor-query [options] -x ADDR [TYPE ...]\n"
    "Asks DNS servers over UDP (or TCP, TLS, HTTPS) about NAME and prints the report of the\n"
    "first reply.\n"
    "TYPE is a record type mnemonic (A, AAAA, MX, TXT, HTTPS, ...), TYPEnnn or a number;\n"
    "default A (PTR with --reverse or -x). A NAME with non-ASCII letters is sent in its IDNA\n"
    "(xn--) form.\n"
    "\n"
    "  -s, --server SERVER     the server to ask: an IPv4 or IPv6 address (fe80::1%eth0 for a\n"
    "                          link-local one), tls://HOST[:PORT] for DNS over TLS (port 853)\n"
    "                          or https://HOST[:PORT]/PATH for DNS over HTTPS (port 443,\n"
    "                          /dns-query); HOST is an address ([2001:db8::53]) or a name;\n"
    "                          repeat to ask several in order\n"
    "                          (default: the system's DNS servers)\n"
    "  -p, --port N            the port of the servers given as addresses (default 53)\n"
    "  -x ADDR                 ask the PTR name of an IPv4 or IPv6 address\n"
    "                          (192.0.2.80 asks 80.2.0.192.in-addr.arpa.)\n"
    "  -t, --timeout SEC       seconds to wait for each server, 0 to 99 (default 2)\n"
    "      --no-recursion      do not ask for recursion\n"
    "      --reverse ipv4|ipv6 append \".in-addr.arpa.\" or \".ip6.arpa.\" to NAME\n"
    "                          (type the address labels in reverse order)\n"
    "      --single-message    ask every TYPE in one message (most servers refuse more\n"
    "                          than one question); the default is one message per TYPE\n"
    "      --one-per-type      one message per TYPE (the default; accepted, changes nothing)\n"
    "      --tcp               send over TCP only (no UDP)\n"
    "      --no-tcp            do not retry a truncated UDP reply over TCP\n"
    "      --edns              offer 1232-byte UDP replies (an EDNS OPT record)\n"
    "      --dnssec            ask for DNSSEC records (sets the DO flag; implies --edns)\n"
    "      --bufsize N         offer N-byte UDP replies, 512 to 65535 (implies --edns)\n"
    "      --tls-name NAME     the name (or address) a tls:// or https:// server's certificate\n"
    "                          must carry (default: the URL's host); also sent as SNI\n"
    "      --ca-file FILE      trust the PEM certificates of FILE instead of the system's\n"
    "      --rows              print each row as KIND<TAB>INDENT<TAB>TEXT\n"
    "      --json              print each reply as one line of JSON (RFC 8427 member names);\n"
    "                          the progress and error rows go to standard error\n"
    "  -h, --help              show this help\n"
    "      --version           show the version\n"
    "\n"
    "A reply too large for UDP comes with \"Truncation: Yes\" and part of the answer; its report is\n"
    "followed by \"Truncated, retrying over TCP...\" and the report of the whole answer over TCP:\n"
    "  vexor-query -s 192.0.2.53 example.org DNSKEY     (UDP, then TCP when truncated)\n"
    "  vexor-query -s 192.0.2.53 --dnssec example.org DNSKEY   (whole over UDP up to 1232 bytes)\n"
    "\n"
    "A tls:// or https:// server's certificate is always checked, against the system's trusted\n"
    "certificates (or --ca-file) and for the URL's host (or --tls-name); a server that fails the\n"
    "check gets no query. Encrypted queries are padded to a multiple of 128 bytes (RFC 8467):\n"
    "  vexor-query -s tls://dns.example example.org\n"
    "  vexor-query -s https://192.0.2.53/dns-query --tls-name dns.example example.org\n"
    "\n"
    "Exit status: 0 when a server answered, 1 when none did, 2 for bad usage or a NAME\n"
    "that has no IDNA form.\n";

namespace {

bool EqualsIgnoringCase(std::u16string_view name, std::string_view text) {
    if (name.size() != text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t a = name[i];
        char b = text[i];
        if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - u'a' + u'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != static_cast<unsigned char>(b)) return false;
    }
    return true;
}

std::optional<unsigned> ParseNumber(std::string_view text, unsigned max) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

std::string Quoted(std::string_view s) {
    std::string out(1, '\'');
    out += s;
    out += '\'';
    return out;
}

}  // namespace

std::optional<uint16_t> ParseRecordType(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] >= '0' && text[0] <= '9') {
        const auto n = ParseNumber(text, 0xFFFF);
        if (!n) return std::nullopt;
        return static_cast<uint16_t>(*n);
    }
    // TYPEnnn, the form the report shows for a code without a mnemonic.
    if (text.size() > 4 && EqualsIgnoringCase(u"TYPE", text.substr(0, 4)) && text[4] >= '0' && text[4] <= '9') {
        const auto n = ParseNumber(text.substr(4), 0xFFFF);
        if (!n) return std::nullopt;
        return static_cast<uint16_t>(*n);
    }
    // The report's mnemonic (TEXT) or the zone files' spelling (TXT).
    if (const RecordType* type = FindRecordTypeByName(text)) return type->code;
    return std::nullopt;
}

CliParse ParseCommandLine(int argc, const char* const* argv) {
    CliParse result;
    CliOptions& o = result.options;
    std::vector<std::string_view> positional;
    std::optional<std::string> reverseName;  // from -x
    bool optionsEnded = false;
    bool edns = false;
    uint16_t bufferSize = 0;

    for (int i = 1; i < argc && result.error.empty(); ++i) {
        const std::string_view arg(argv[i]);
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Split "--name=value" and "-sVALUE".
        std::string_view key = arg;
        std::optional<std::string_view> inlineValue;
        if (arg.starts_with("--")) {
            const size_t eq = arg.find('=');
            if (eq != std::string_view::npos) {
                key = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2) {
            key = arg.substr(0, 2);
            inlineValue = arg.substr(2);
        }
        const bool takesValue = key == "-s" || key == "--server" || key == "-t" || key == "--timeout" ||
                                key == "--reverse" || key == "--bufsize" || key == "-p" || key == "--port" ||
                                key == "-x" || key == "--tls-name" || key == "--ca-file";
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue) return inlineValue;
            if (i + 1 < argc) return std::string_view(argv[++i]);
            return std::nullopt;
        };

        if (takesValue) {
            const auto v = value();
            if (!v) {
                result.error = "option " + Quoted(key) + " needs a value";
                break;
            }
            if (key == "-s" || key == "--server") {
                ServerFormParse server = ParseServerForm(*v);
                if (!server.form) {
                    result.error = "bad server " + Quoted(*v) + " (" + server.error + ")";
                    break;
                }
                o.servers.push_back(std::move(*server.form));
            } else if (key == "--tls-name") {
                std::string problem;
                std::optional<std::string> name = ParseTlsName(*v, problem);
                if (!name) {
                    result.error = "bad TLS name " + Quoted(*v) + " (" + problem + ")";
                    break;
                }
                o.tlsName = std::move(*name);
            } else if (key == "--ca-file") {
                if (v->empty()) {
                    result.error = "option '--ca-file' needs a file";
                    break;
                }
                o.caFile = std::string(*v);
            } else if (key == "-t" || key == "--timeout") {
                const auto n = ParseNumber(*v, 99);
                if (!n) {
                    result.error = "bad time-out " + Quoted(*v) + " (0 to 99 seconds)";
                    break;
                }
                o.timeoutSeconds = static_cast<int>(*n);
            } else if (key == "--bufsize") {
                const auto n = ParseNumber(*v, 65535);
                if (!n || *n < kMinEdnsPayload) {
                    result.error = "bad buffer size " + Quoted(*v) + " (512 to 65535 bytes)";
                    break;
                }
                bufferSize = static_cast<uint16_t>(*n);
            } else if (key == "-p" || key == "--port") {
                const auto n = ParseNumber(*v, 0xFFFF);
                if (!n || *n == 0) {
                    result.error = "bad port " + Quoted(*v) + " (1 to 65535)";
                    break;
                }
                o.port = static_cast<uint16_t>(*n);
            } else if (key == "-x") {
                auto name = ReverseLookupName(*v);
                if (!name) {
                    result.error = "bad address " + Quoted(*v) + " for -x (an IPv4 or IPv6 address is needed)";
                    break;
                }
                reverseName = std::move(*name);
            } else {
                if (*v == "ipv4") o.reverse = ReverseLookup::IPv4;
                else if (*v == "ipv6") o.reverse = ReverseLookup::IPv6;
                else {
                    result.error = "bad reverse lookup " + Quoted(*v) + " (ipv4 or ipv6)";
                    break;
                }
            }
            continue;
        }
        if (inlineValue) {
            result.error = "unknown option " + Quoted(arg);
            break;
        }
        if (key == "--no-recursion") o.recursion = false;
        else if (key == "--one-per-type") {}  // the default; still accepted from older scripts
        else if (key == "--single-message") o.onePerType = false;
        else if (key == "--rows") o.rows = true;
        else if (key == "--tcp") o.tcpOnly = true;
        else if (key == "--no-tcp") o.tcpRetry = false;
        else if (key == "--edns") edns = true;
        else if (key == "--dnssec") edns = o.dnssecOk = true;
        else if (key == "--json") o.json = true;
        else if (key == "-h" || key == "--help") o.action = CliOptions::Action::Help;
        else if (key == "--version") o.action = CliOptions::Action::Version;
        else result.error = "unknown option " + Quoted(arg);
    }
    if (!result.error.empty() || o.action != CliOptions::Action::Query) return result;
    for (ServerForm& server : o.servers) {
        if (server.Encrypted()) continue;  // their URL says their port
        server.port = o.port;
        SetSocketPort(*server.address, o.port);
    }
    if (edns || bufferSize != 0) o.ednsPayload = bufferSize != 0 ? bufferSize : kDefaultEdnsPayload;

    // With -x every word is a type; the name is built from the address.
    size_t firstType = 1;
    if (reverseName) {
        if (o.reverse != ReverseLookup::No) {
            result.error = "-x and --reverse cannot be given together";
            return result;
        }
        o.name = std::move(*reverseName);
        firstType = 0;
    } else if (positional.empty()) {
        result.error = "missing NAME";
        return result;
    } else {
        o.name = std::string(positional[0]);
    }
    for (size_t i = firstType; i < positional.size(); ++i) {
        const auto type = ParseRecordType(positional[i]);
        if (!type) {
            result.error = "unknown record type " + Quoted(positional[i]);
            return result;
        }
        o.types.push_back(*type);
    }
    if (o.types.empty()) o.types.push_back(o.reverse == ReverseLookup::No && firstType == 1 ? 1 : 12);
    return result;
}

}  // namespace vexor
