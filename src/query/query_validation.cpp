#include "query/query_validation.h"

#include <algorithm>
#include <ctime>

#include "dnssec/record_text.h"
#include "dnssec/validator.h"
#include "text/text_encoding.h"
#include "wire/edns_padding.h"
#include "wire/message.h"
#include "wire/opt_record_writer.h"
#include "wire/presentation_text.h"
#include "wire/query_builder.h"
#include "wire/type_names.h"
#include "wire/type_codes.h"

namespace vexor {

namespace {

// The question as a stub sends it: RD as asked, CD and DO set.
bool BuildFetchQuery(const WireName& name, uint16_t type, bool recursion, bool padded, std::vector<uint8_t>& out) {
    const uint16_t types[] = {type};
    BuiltQuery built = BuildQueryMessage(Utf8ToUtf16(WireNameText(name)), types, recursion, RandomMessageId());
    if (built.problem != QueryProblem::None) return false;
    built.message[3] |= 0x10;  // CD: the server passes on what it has, checked or not
    const bool opt = padded ? AppendPaddedOptRecord(built.message, kDefaultEdnsPayload, true)
                            : AppendOptRecord(built.message, kDefaultEdnsPayload, true);
    if (!opt) return false;
    out = std::move(built.message);
    return true;
}

std::string FailureText(const ExchangeResult& r) {
    switch (r.failure) {
        case ExchangeFailure::TimedOut: return "timed out";
        case ExchangeFailure::Aborted: return "aborted";
        default: break;
    }
    return r.errorText.empty() ? "no reply" : r.errorText;
}

// A reply read into the validator's form; false with why it cannot serve.
bool TakeReply(const ExchangeResult& r, ValidationReply& reply, std::string& problem) {
    if (!r.Answered()) {
        problem = FailureText(r);
        return false;
    }
    Message message;
    if (!ParseMessage(r.reply.data(), r.reply.size(), message) || !ReadValidationReply(message, reply)) {
        problem = "the reply cannot be read";
        return false;
    }
    if (reply.rcode != 0 && reply.rcode != 3) {
        problem = "the server answered " + ResponseCodeMnemonic(reply.rcode);
        return false;
    }
    return true;
}

bool PastDeadline(Deadline deadline) { return std::chrono::steady_clock::now() >= deadline; }

}  // namespace

bool ExchangeRecordFetcher::Fetch(const WireName& name, uint16_t type, ValidationReply& reply, std::string& problem) {
    std::vector<uint8_t> message;
    if (!BuildFetchQuery(name, type, recursion_, padded_, message)) {
        problem = "the question cannot be built";
        return false;
    }
    return TakeReply(exchange_(message, deadline_), reply, problem);
}

bool ExchangeRecordFetcher::Stopped() { return control_.AbortRequested() || PastDeadline(deadline_); }

TraceRecordFetcher::TraceRecordFetcher(const TraceResult& trace, Ask ask, QueryControl& control, Deadline deadline)
    : ask_(std::move(ask)), control_(control), deadline_(deadline) {
    for (const TraceStep& step : trace.steps) {
        if (!step.asked || !step.exchange.Answered() || !step.resolving.empty()) continue;
        WireName zone;
        if (!TextToWireName(step.zone, zone)) continue;
        auto found = std::find_if(zones_.begin(), zones_.end(), [&](const ZoneServers& z) { return z.zone == zone; });
        if (found == zones_.end()) found = zones_.insert(zones_.end(), ZoneServers{zone, {}});
        const SocketAddress& server = step.exchange.server;
        if (std::none_of(found->servers.begin(), found->servers.end(),
                         [&](const SocketAddress& known) { return SameSocketAddress(known, server); }))
            found->servers.push_back(server);
    }
}

bool TraceRecordFetcher::Fetch(const WireName& name, uint16_t type, ValidationReply& reply, std::string& problem) {
    const ZoneServers* best = nullptr;
    for (const ZoneServers& z : zones_) {
        const bool above = type == kTypeDs ? NameIsBelowOrEqual(name, z.zone) && name != z.zone : NameIsBelowOrEqual(name, z.zone);
        if (above && (best == nullptr || NameLabelCount(z.zone) > NameLabelCount(best->zone))) best = &z;
    }
    if (best == nullptr) {
        problem = "the trace met no server of a zone above it";
        return false;
    }
    std::vector<uint8_t> message;
    if (!BuildFetchQuery(name, type, false, false, message)) {
        problem = "the question cannot be built";
        return false;
    }
    // Each server of the zone in turn, until one serves.
    for (const SocketAddress& server : best->servers) {
        if (Stopped()) {
            problem = control_.AbortRequested() ? "aborted" : "timed out";
            return false;
        }
        if (TakeReply(ask_(server, message, deadline_), reply, problem)) return true;
    }
    return false;
}

bool TraceRecordFetcher::Stopped() { return control_.AbortRequested() || PastDeadline(deadline_); }

TrustAnchor ReadQueryTrustAnchor(OutputLog& log, const std::string& path) {
    const std::string file = path.empty() ? kDefaultTrustAnchorPath : path;
    TrustAnchor anchor = ReadTrustAnchorFile(file);
    if (!anchor.Usable())
        PrintMessage(log, LogError, u"Cannot use the trust anchor file %S: %S", ShownText(file), ShownText(anchor.problem));
    return anchor;
}

int64_t ValidationTime(const std::optional<int64_t>& fixed) {
    return fixed ? *fixed : static_cast<int64_t>(std::time(nullptr));
}

std::optional<int64_t> ParseValidationTime(std::string_view text) {
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') digits += c;
        else if ((c == '-' && (i == 4 || i == 7)) || ((c == 'T' || c == ' ') && i == 10) || (c == ':' && (i == 13 || i == 16)) ||
                 (c == 'Z' && i == text.size() - 1 && i == 19))
            continue;
        else return std::nullopt;
    }
    // Either the packed form or the ISO form, whole.
    const bool iso = text.size() >= 19 && text[4] == '-';
    if (digits.size() != 14 || (!iso && text.size() != 14)) return std::nullopt;
    auto number = [&](size_t at, size_t length) { return std::stoi(digits.substr(at, length)); };
    struct tm parts {};
    parts.tm_year = number(0, 4) - 1900;
    parts.tm_mon = number(4, 2) - 1;
    parts.tm_mday = number(6, 2);
    parts.tm_hour = number(8, 2);
    parts.tm_min = number(10, 2);
    parts.tm_sec = number(12, 2);
    if (parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 ||
        parts.tm_sec > 60)
        return std::nullopt;
    const int day = parts.tm_mday;
    const time_t t = timegm(&parts);
    if (parts.tm_mday != day) return std::nullopt;  // 31 February and the like roll over
    return static_cast<int64_t>(t);
}

std::u16string VerdictRowText(const ChainOfTrust& chain) {
    std::u16string row = u"DNSSEC: " + Utf8ToUtf16(DnssecStatusTitle(chain.status));
    if (!chain.reason.empty()) {
        // Names in a reason come escaped already (\DDD); a system's text is kept to plain
        // characters, so that the row is text and never mark-up.
        row += u" (";
        for (const char c : chain.reason) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x20 && b < 0x7F && c != '<') {
                row += static_cast<char16_t>(b);
            } else {
                row += u'\\';
                row += static_cast<char16_t>(u'0' + b / 100);
                row += static_cast<char16_t>(u'0' + b / 10 % 10);
                row += static_cast<char16_t>(u'0' + b % 10);
            }
        }
        row += u")";
    }
    return row;
}

ChainOfTrust ValidateAndReport(OutputLog& log, RecordFetcher& fetcher, const TrustAnchor& anchor, const Message& reply,
                               std::string_view name, uint16_t type, int64_t now) {
    ValidationReply answer;
    WireName qname;
    ChainOfTrust chain;
    if (!TextToWireName(name, qname)) {
        chain.reason = "the name cannot be validated";
    } else if (!ReadValidationReply(reply, answer)) {
        chain.question = RrsetName(qname, type);
        chain.reason = "the reply cannot be read";
    } else {
        chain = ValidateReply(fetcher, anchor, qname, type, answer, now);
    }
    const LogKind kind = chain.status == DnssecStatus::Secure || chain.status == DnssecStatus::Insecure ? LogHeading : LogError;
    PrintMessage(log, kind, u"%s", VerdictRowText(chain));
    return chain;
}

}  // namespace vexor
