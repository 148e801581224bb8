#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/query_command.h"
#include "servers/server_form.h"
#include "wire/tsig.h"

namespace vexor {

struct CliOptions {
    enum class Action { Query, Help, Version };
    Action action = Action::Query;
    std::string name;                 // as given (UTF-8), or the PTR name built for -x
    std::vector<uint16_t> types;      // in the given order; A (or PTR for a reverse lookup) when none
    // In the given order (-s and @SERVER); a plain one's address has the port of -p, a plain host
    // name (no address yet) is looked up by the program. Empty: the system's servers.
    std::vector<ServerForm> servers;
    int timeoutSeconds = 2;
    bool recursion = true;
    ReverseLookup reverse = ReverseLookup::No;
    bool onePerType = true;  // one message per type; --single-message puts every question in one
    bool rows = false;
    bool tcpRetry = true;             // --no-tcp turns the retry of a truncated reply off
    bool tcpOnly = false;             // --tcp
    uint16_t ednsPayload = 0;         // 0: no EDNS; --edns, --dnssec and --bufsize set it
    bool dnssecOk = false;            // --dnssec
    bool json = false;                // one JSON document per reply on standard output
    uint16_t port = 53;               // the plain servers' port
    std::string tlsName;              // --tls-name: the name an encrypted server's certificate must carry
    std::string caFile;               // --ca-file: PEM certificates trusted instead of the system's

    // The forms dig and kdig users type, and zone transfers:
    uint16_t klass = 1;               // -c/--class, or a class word among the types
    int family = 0;                   // -4: AF_INET, -6: AF_INET6 only; 0: both
    bool jsonLines = false;           // --jsonl: one JSON object per line instead of one array
    bool shortForm = false;           // --short/+short: the answer's data only
    bool zoneForm = false;            // --zone: the records as zone-file lines
    std::optional<uint32_t> ixfrSerial;  // IXFR=SERIAL
    std::optional<TsigKey> tsigKey;   // -y
    std::string tsigKeyFile;          // -k: read by the program, not by the parse
    bool trace = false;               // --trace/+trace: follow NAME from the root servers down
    std::string rootHints;            // --root-hints: the root servers of a trace; empty: the system's
    bool compare = false;             // --compare: every server at once, their answers compared
    int repeat = 1;                   // --repeat N (implies --compare): each server asked N times
    bool validate = false;            // --validate/+validate: each answer's DNSSEC verdict
    std::string trustAnchor;          // --trust-anchor FILE; empty: the system's root key
    std::optional<int64_t> now;       // --now TIME: the time signatures are checked at
};

struct CliParse {
    CliOptions options;
    std::string error;  // one line naming the bad argument; empty when the arguments are good
};

CliParse ParseCommandLine(int argc, const char* const* argv);

// A record type given by the report's mnemonic or the zone files' spelling, in any case (TEXT or
// TXT, NSAPPTR or NSAP-PTR), as TYPEnnn or as its number.
std::optional<uint16_t> ParseRecordType(std::string_view text);

extern const char kUsage[];

}  // namespace vexor
