#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dnssec/chain_of_trust.h"
#include "dnssec/record_fetcher.h"
#include "dnssec/trust_anchor.h"
#include "output/output_log.h"
#include "query/query_control.h"
#include "query/stoppable_exchange.h"
#include "query/trace_walk.h"

namespace vexor {

// Sends one message to one server and returns how the exchange ended, within the validation's
// deadline and stopped at once by an abort.
using ValidationExchange = std::function<ExchangeResult(std::span<const uint8_t> message, Deadline deadline)>;

// Fetches validation's records over `exchange`: a question of its own per record set, with DO
// set (EDNS on) and CD set as a validating stub asks; `recursion` sets RD (a stub asks a
// resolver; a trace asks each zone's own servers without it). The whole validation shares one
// deadline; an abort stops it at once.
class ExchangeRecordFetcher : public RecordFetcher {
public:
    // `padded`: the OPT record carries the Padding option, as an encrypted server's messages do.
    ExchangeRecordFetcher(ValidationExchange exchange, bool recursion, bool padded, QueryControl& control, Deadline deadline)
        : exchange_(std::move(exchange)), recursion_(recursion), padded_(padded), control_(control), deadline_(deadline) {}
    bool Fetch(const WireName& name, uint16_t type, ValidationReply& reply, std::string& problem) override;
    bool Stopped() override;

private:
    ValidationExchange exchange_;
    bool recursion_;
    bool padded_;
    QueryControl& control_;
    Deadline deadline_;
};

// Fetches each record set from the authoritative servers a trace met: a DS from the servers of
// the deepest zone of the walk above its owner, anything else from those of the deepest zone
// at or above its owner.
class TraceRecordFetcher : public RecordFetcher {
public:
    // `ask` sends to one server (as ValidationExchange does, to that server).
    using Ask = std::function<ExchangeResult(const SocketAddress& server, std::span<const uint8_t> message, Deadline deadline)>;
    TraceRecordFetcher(const TraceResult& trace, Ask ask, QueryControl& control, Deadline deadline);
    bool Fetch(const WireName& name, uint16_t type, ValidationReply& reply, std::string& problem) override;
    bool Stopped() override;

private:
    struct ZoneServers {
        WireName zone;
        std::vector<SocketAddress> servers;
    };
    std::vector<ZoneServers> zones_;
    Ask ask_;
    QueryControl& control_;
    Deadline deadline_;
};

// Reads the trust anchor of a query (kDefaultTrustAnchorPath for an empty path); when it cannot
// be used, writes the error row that says why (the verdicts then say Indeterminate).
TrustAnchor ReadQueryTrustAnchor(OutputLog& log, const std::string& path);

// The seconds since the epoch that signatures are checked at: `fixed` when given, else the clock's.
int64_t ValidationTime(const std::optional<int64_t>& fixed);

// Reads "2026-01-01T00:00:00Z" (also without the Z, or with a space for the T) or
// "20260101000000" as UTC seconds since the epoch; nothing for other text.
std::optional<int64_t> ParseValidationTime(std::string_view text);

// Validates the answer to (name, type) in `reply` and writes the verdict's row:
// "DNSSEC: Secure", "DNSSEC: Bogus (why)" ...
ChainOfTrust ValidateAndReport(OutputLog& log, RecordFetcher& fetcher, const TrustAnchor& anchor, const Message& reply,
                               std::string_view name, uint16_t type, int64_t now);

// The verdict's row text, e.g. "DNSSEC: Insecure (no DS for unsigned.test.)".
std::u16string VerdictRowText(const ChainOfTrust& chain);

}  // namespace vexor
