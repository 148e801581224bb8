#include "cli/cli_options.h"

#include <arpa/inet.h>

#include <algorithm>

#include "query/query_validation.h"
#include "wire/opt_record_writer.h"
#include "wire/presentation_text.h"
#include "wire/type_names.h"
#include "wire/reverse_name.h"
#include "wire/record_types.h"

namespace vexor {

const char kUsage[] =
    "Usage: vexor-query [options] [@SERVER ...] NAME [CLASS] [TYPE ...]\n"
    "       vexor-query [options] -x ADDR [TYPE ...]\n"
    "Asks DNS servers over UDP (or TCP, TLS, HTTPS) about NAME and prints the report of the\n"
    "first reply.\n"
    "TYPE is a record type mnemonic (A, AAAA, MX, TXT, HTTPS, ...), TYPEnnn or a number;\n"
    "default A (PTR with --reverse or -x). AXFR asks for a zone transfer, IXFR=SERIAL for the\n"
    "changes since SERIAL. CLASS is IN (the default), CH, HS or CLASSnnn. A NAME with\n"
    "non-ASCII letters is sent in its IDNA (xn--) form. @SERVER is -s SERVER, anywhere.\n"
    "\n"
    "  -s, --server SERVER     the server to ask: an IPv4 or IPv6 address (fe80::1%eth0 for a\n"
    "                          link-local one), tls://HOST[:PORT] for DNS over TLS (port 853)\n"
    "                          or https://HOST[:PORT]/PATH for DNS over HTTPS (port 443,\n"
    "                          /dns-query); HOST is an address ([2001:db8::53]) or a name;\n"
    "                          repeat to ask several in order; a host name is looked up\n"
    "                          and its addresses asked in turn\n"
    "                          (default: the system's DNS servers)\n"
    "  -4, -6                  ask only the servers with an IPv4 (IPv6) address\n"
    "  -p, --port N            the port of the servers given as addresses (default 53)\n"
    "  -x ADDR                 ask the PTR name of an IPv4 or IPv6 address\n"
    "                          (192.0.2.80 asks 80.2.0.192.in-addr.arpa.)\n"
    "  -t, --timeout SEC       seconds to wait for each server, 0 to 99 (default 2)\n"
    "  -t TYPE                 a TYPE to ask (any TYPE that is not a plain number)\n"
    "  -c, --class CLASS       the questions' class: IN, CH, HS, NONE, ANY or CLASSnnn\n"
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
    "      --json              print one JSON array of every reply (RFC 8427 member names);\n"
    "                          the progress and error rows go to standard error\n"
    "      --jsonl             print each reply as one line of JSON instead\n"
    "      --short             print only the data of the answer records, one per line\n"
    "      --zone              print the records as zone-file lines (with AXFR: a zone file);\n"
    "                          as with --short, only the error rows go to standard error\n"
    "      --trace             follow NAME from the root servers down every delegation, asking\n"
    "                          one server of each zone without recursion (with EDNS): a block\n"
    "                          per step (zone, server, transport, time, what it gave) and its\n"
    "                          report, then a summary; the servers given are not used\n"
    "      --root-hints FILE   the root servers of --trace, in zone-file form (NS records of\n"
    "                          \".\" and their A/AAAA records; default /usr/share/dns/root.hints)\n"
    "      --compare           ask every server at once (each with its own time-out) and\n"
    "                          compare their answers: each server's report, then a table of\n"
    "                          server, transport, status, response code, milliseconds and\n"
    "                          group (servers with the same answer records), then the records\n"
    "                          of each group when they differ; with --json one document per\n"
    "                          TYPE, all in one array\n"
    "      --repeat N          ask each server N times in a row, 1 to 100 (implies --compare);\n"
    "                          the table shows the median, fastest and slowest time\n"
    "      --validate          check each answer's DNSSEC from a trust anchor down: the DS of each\n"
    "                          zone, its keys, the signatures and the proofs of denial; a row\n"
    "                          \"DNSSEC: Secure\", \"Insecure (why)\", \"Bogus (why)\" or\n"
    "                          \"Indeterminate (why)\" ends each answer's report; the records come\n"
    "                          from the server asked (with CD and DO set), or with --trace from\n"
    "                          each zone's own servers\n"
    "      --trust-anchor FILE\n"
    "                          DS or DNSKEY records of the zone validation starts from, in\n"
    "                          zone-file form (default /usr/share/dns/root.key)\n"
    "      --now TIME          check signatures at TIME (2026-01-01T00:00:00Z or\n"
    "                          20260101000000, UTC) instead of now\n"
    "  -y [ALG:]NAME:SECRET    sign the queries with this TSIG key (hmac-sha256 by default;\n"
    "                          hmac-sha1, -sha224, -sha384, -sha512, hmac-md5) and check the\n"
    "                          signatures of the replies\n"
    "  -k FILE                 the same with the key of a key file (key \"NAME\" { ... };)\n"
    "  +short +tcp +notcp +dnssec +norec +norecurse +json +trace +validate\n"
    "                          the same as --short, --tcp, (no --tcp), --dnssec,\n"
    "                          --no-recursion, --json, --trace, --validate\n"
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
    "A zone transfer goes over TCP (or TLS to a tls:// server); every message of the answer is\n"
    "reported, then a row with the records, messages, bytes and time:\n"
    "  vexor-query @192.0.2.53 --zone example.org AXFR > example.org.zone\n"
    "  vexor-query @192.0.2.53 -k xfr.key example.org IXFR=2026121501\n"
    "\n"
    "A trace shows which delegation is broken, lame or slow; with --json it is one document\n"
    "{\"question\", \"steps\", \"answer\", ...}:\n"
    "  vexor-query --trace www.example.org\n"
    "  vexor-query +trace --root-hints lab.hints --json www.example.test\n"
    "\n"
    "Do the servers agree, and which is fastest from here?\n"
    "  vexor-query --compare @192.0.2.53 @192.0.2.54 @192.0.2.55 example.org A AAAA\n"
    "  vexor-query --repeat 20 --json @192.0.2.53 @192.0.2.54 example.org > latency.json\n"
    "\n"
    "Is the answer signed all the way down, and if not, where does it break?\n"
    "  vexor-query --validate www.example.org\n"
    "  vexor-query +trace --validate --trust-anchor lab.key --now 2026-01-01T00:00:00Z www.example.test\n"
    "\n"
    "Exit status: 0 when a server answered (a transfer: when it is complete), 1 when none\n"
    "did or (with --validate) a verdict is Bogus or Indeterminate, 2 for bad usage or a NAME\n"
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

// An argument in an error message: in presentation form, so that it cannot break the line or
// drive the terminal, and bytes that are not UTF-8 show as \DDD.
std::string Quoted(std::string_view s) {
    std::string out(1, '\'');
    out += ShownText(s);
    out += '\'';
    return out;
}

// A server of -s or @: every form ParseServerForm reads, or a host name for the system's resolver.
bool AddServer(CliOptions& o, std::string_view text, std::string& error) {
    ServerFormParse server = ParseServerForm(text);
    if (!server.form) {
        std::string problem;
        std::optional<std::string> host;
        if (text.find("://") == std::string_view::npos && text.find(':') == std::string_view::npos)
            host = ParseTlsName(text, problem);
        if (!host) {
            error = "bad server " + Quoted(text) + " (" + server.error + ")";
            return false;
        }
        server.form = ServerForm{};
        server.form->host = std::move(*host);
    }
    o.servers.push_back(std::move(*server.form));
    return true;
}

// dig's +options that have one of ours.
bool ApplyPlusOption(CliOptions& o, std::string_view arg, bool& edns) {
    if (arg == "+short") o.shortForm = true;
    else if (arg == "+tcp") o.tcpOnly = true;
    else if (arg == "+notcp") o.tcpOnly = false;
    else if (arg == "+dnssec") edns = o.dnssecOk = true;
    else if (arg == "+norec" || arg == "+norecurse") o.recursion = false;
    else if (arg == "+rec" || arg == "+recurse") o.recursion = true;
    else if (arg == "+json") o.json = true;
    else if (arg == "+trace") o.trace = true;
    else if (arg == "+notrace") o.trace = false;
    else if (arg == "+validate") o.validate = true;
    else if (arg == "+novalidate") o.validate = false;
    else return false;
    return true;
}

// IXFR=SERIAL, in any case.
std::optional<uint32_t> IxfrSerial(std::string_view text) {
    if (text.size() < 6 || text[4] != '=' || !EqualsIgnoringCase(u"IXFR", text.substr(0, 4))) return std::nullopt;
    const std::string_view digits = text.substr(5);
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<uint32_t>(value);
}

// A word among the types that is a type (or IXFR=SERIAL, which sets the serial too).
std::optional<uint16_t> TypeWord(CliOptions& o, std::string_view text) {
    if (const auto serial = IxfrSerial(text)) {
        o.ixfrSerial = *serial;
        return uint16_t{251};
    }
    return ParseRecordType(text);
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
    std::vector<uint16_t> flagTypes;  // from -t TYPE, before the words'

    for (int i = 1; i < argc && result.error.empty(); ++i) {
        const std::string_view arg(argv[i]);
        if (!optionsEnded && arg.size() > 1 && arg[0] == '@') {
            if (!AddServer(o, arg.substr(1), result.error)) break;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '+') {
            if (!ApplyPlusOption(o, arg, edns)) result.error = "unknown option " + Quoted(arg);
            continue;
        }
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
                                key == "-x" || key == "--tls-name" || key == "--ca-file" || key == "-c" ||
                                key == "--class" || key == "-y" || key == "-k" || key == "--root-hints" ||
                                key == "--repeat" || key == "--trust-anchor" || key == "--now";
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
                if (!AddServer(o, *v, result.error)) break;
            } else if (key == "-c" || key == "--class") {
                const auto klass = ParseZoneClassName(*v);
                if (!klass) {
                    result.error = "bad class " + Quoted(*v) + " (IN, CH, HS, NONE, ANY or CLASSnnn)";
                    break;
                }
                o.klass = *klass;
            } else if (key == "-y") {
                std::string problem;
                auto tsig = ParseTsigKeySpec(*v, problem);
                if (!tsig) {
                    result.error = "bad TSIG key for -y (" + problem + ")";
                    break;
                }
                o.tsigKey = std::move(*tsig);
            } else if (key == "-k") {
                if (v->empty()) {
                    result.error = "option '-k' needs a file";
                    break;
                }
                o.tsigKeyFile = std::string(*v);
            } else if (key == "--trust-anchor") {
                if (v->empty()) {
                    result.error = "option '--trust-anchor' needs a file";
                    break;
                }
                o.trustAnchor = std::string(*v);
            } else if (key == "--now") {
                o.now = ParseValidationTime(*v);
                if (!o.now) {
                    result.error = "bad time " + Quoted(*v) + " for --now (2026-01-01T00:00:00Z or 20260101000000)";
                    break;
                }
            } else if (key == "--root-hints") {
                if (v->empty()) {
                    result.error = "option '--root-hints' needs a file";
                    break;
                }
                o.rootHints = std::string(*v);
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
                // dig's -t TYPE; a plain number stays the time-out.
                const bool number = !v->empty() && (*v)[0] >= '0' && (*v)[0] <= '9';
                if (key == "-t" && !number && !v->empty()) {
                    const auto type = TypeWord(o, *v);
                    if (!type) {
                        result.error = "unknown record type " + Quoted(*v) + " for -t";
                        break;
                    }
                    flagTypes.push_back(*type);
                    continue;
                }
                const auto n = ParseNumber(*v, 99);
                if (!n) {
                    result.error = "bad time-out " + Quoted(*v) + " (0 to 99 seconds)";
                    break;
                }
                o.timeoutSeconds = static_cast<int>(*n);
            } else if (key == "--repeat") {
                const auto n = ParseNumber(*v, kMaxRepeat);
                if (!n || *n == 0) {
                    result.error = "bad repeat count " + Quoted(*v) + " (1 to 100)";
                    break;
                }
                o.repeat = static_cast<int>(*n);
                o.compare = true;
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
        else if (key == "--trace") o.trace = true;
        else if (key == "--validate") o.validate = true;
        else if (key == "--jsonl") o.json = o.jsonLines = true;
        else if (key == "--short") o.shortForm = true;
        else if (key == "--zone") o.zoneForm = true;
        else if (key == "--compare") o.compare = true;
        else if (key == "-4") o.family = AF_INET;
        else if (key == "-6") o.family = AF_INET6;
        else if (key == "-h" || key == "--help") o.action = CliOptions::Action::Help;
        else if (key == "--version") o.action = CliOptions::Action::Version;
        else result.error = "unknown option " + Quoted(arg);
    }
    if (!result.error.empty() || o.action != CliOptions::Action::Query) return result;
    if (o.shortForm + o.zoneForm + o.json > 1) {
        result.error = "--short, --zone and --json (--jsonl) cannot be given together";
        return result;
    }
    if (o.compare && (o.shortForm || o.zoneForm)) {
        result.error = "--compare shows every server's answer: it cannot be given with --short or --zone";
        return result;
    }
    if (o.tsigKey && !o.tsigKeyFile.empty()) {
        result.error = "-y and -k cannot be given together";
        return result;
    }
    for (ServerForm& server : o.servers) {
        server.port = server.Encrypted() ? server.port : o.port;
        if (server.Encrypted() || !server.address) continue;  // their URL says their port; a name is looked up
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
    o.types = flagTypes;
    for (size_t i = firstType; i < positional.size(); ++i) {
        // dig's class word among the types (IN, CH, HS, CLASSnnn; ANY stays the type).
        if (const auto klass = ParseZoneClassName(positional[i]); klass && *klass != 255 && *klass != 254 &&
                                                                 !ParseRecordType(positional[i])) {
            o.klass = *klass;
            continue;
        }
        const auto type = TypeWord(o, positional[i]);
        if (!type) {
            result.error = "unknown record type " + Quoted(positional[i]);
            return result;
        }
        o.types.push_back(*type);
    }
    const bool ixfr = std::find(o.types.begin(), o.types.end(), uint16_t{251}) != o.types.end();
    if (ixfr && !o.ixfrSerial) {
        result.error = "IXFR needs the serial of the zone you have: IXFR=SERIAL";
        return result;
    }
    if (o.types.empty()) o.types.push_back(o.reverse == ReverseLookup::No && firstType == 1 ? 1 : 12);
    if (o.trace) {
        const bool transfer = std::any_of(o.types.begin(), o.types.end(), [](uint16_t t) { return t == 251 || t == 252; });
        if (transfer) result.error = "--trace asks questions, not for zone transfers (AXFR, IXFR)";
        else if (o.tsigKey || !o.tsigKeyFile.empty()) result.error = "--trace does not sign its questions (-y, -k)";
        else if (o.jsonLines || o.shortForm || o.zoneForm) result.error = "--trace takes --json, not --jsonl, --short or --zone";
        else if (o.json && o.types.size() > 1) result.error = "--trace --json follows one TYPE (one document)";
        else if (o.compare) result.error = "--trace asks the servers of each zone, not every server given (--compare, --repeat)";
    } else if (!o.rootHints.empty()) {
        result.error = "--root-hints is for --trace";
    }
    if (!result.error.empty()) return result;
    if (o.validate && o.compare) result.error = "--validate checks one answer, not a comparison (--compare, --repeat)";
    else if ((!o.trustAnchor.empty() || o.now) && !o.validate) result.error = "--trust-anchor and --now are for --validate";
    return result;
}

}  // namespace vexor
