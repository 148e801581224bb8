#include "query/trace_walk.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "query/trace_names.h"
#include "text/text_encoding.h"
#include "wire/opt_record_writer.h"
#include "wire/query_builder.h"
#include "wire/type_codes.h"

namespace vexor {

namespace {

constexpr unsigned kRcodeNoError = 0;
constexpr unsigned kRcodeServFail = 2;
constexpr unsigned kRcodeNxDomain = 3;
constexpr unsigned kRcodeRefused = 5;

std::string RcodeText(unsigned rcode) {
    static constexpr const char* kNames[] = {"NOERROR", "FORMERR", "SERVFAIL", "NXDOMAIN", "NOTIMP", "REFUSED"};
    if (rcode < std::size(kNames)) return kNames[rcode];
    return "response code " + std::to_string(rcode);
}

std::string FailureText(const ExchangeResult& r) {
    switch (r.failure) {
        case ExchangeFailure::TimedOut: return "timed out";
        case ExchangeFailure::Aborted: return "aborted";
        default: break;
    }
    return r.errorText.empty() ? std::string("no reply") : "no reply: " + r.errorText;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// An A or AAAA record's address, port 53; nothing for data of another length.
std::optional<SocketAddress> RecordAddress(const Message& m, const ResourceRecord& r) {
    if (r.type == kTypeA && r.rdLength == 4) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(53);
        std::memcpy(&a.sin_addr, m.Data() + r.rdata, 4);
        return SocketAddress(a);
    }
    if (r.type == kTypeAaaa && r.rdLength == 16) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(53);
        std::memcpy(&a.sin6_addr, m.Data() + r.rdata, 16);
        return SocketAddress(a);
    }
    return std::nullopt;
}

// What a reply says about the walk: the kind of step it makes, and for a referral the child
// zone's servers with the glue the referring zone may give.
TraceStepKind Classify(const Message& m, const TraceStep& asked, TraceStep& step, std::vector<ZoneServer>& next) {
    const unsigned rcode = m.Header().Rcode();
    if (rcode == kRcodeNxDomain) return TraceStepKind::Answer;
    if (rcode != kRcodeNoError) {
        step.problem = "the server answered " + RcodeText(rcode);
        return TraceStepKind::Error;
    }
    if (!m.Records(MessageSection::Answer).empty()) return TraceStepKind::Answer;

    std::string child;
    for (const ResourceRecord& r : m.Records(MessageSection::Authority)) {
        if (r.type != kTypeNs) continue;
        const std::string owner = MessageName(m, r.owner);
        if (child.empty()) child = owner;
        if (owner != child) continue;
        const std::string target = MessageName(m, r.rdata);
        if (target.empty()) continue;
        if (std::find(step.childServers.begin(), step.childServers.end(), target) == step.childServers.end())
            step.childServers.push_back(target);
    }
    if (child.empty() || step.childServers.empty()) {
        if (m.Header().Aa()) return TraceStepKind::Answer;  // no such data
        step.problem = "the reply is neither an answer nor a referral";
        return TraceStepKind::Error;
    }
    const std::string& zone = asked.zone;
    // The zone's own servers beside an empty authoritative answer: no such data.
    if (child == zone && m.Header().Aa()) {
        step.childServers.clear();
        return TraceStepKind::Answer;
    }
    step.childZone = child;
    if (child == zone) {
        step.problem = "referral loop: " + zone + " refers to itself";
        return TraceStepKind::Error;
    }
    if (InZone(zone, child)) {
        step.problem = "the referral goes up, from " + zone + " to " + child;
        return TraceStepKind::Error;
    }
    if (!InZone(child, zone) || !InZone(asked.name, child)) {
        step.problem = "the referral goes sideways, from " + zone + " to " + child;
        return TraceStepKind::Error;
    }
    next.clear();
    for (const std::string& name : step.childServers) next.push_back({name, {}});
    // Glue only from within the referring zone: the rest is not its to give.
    for (const ResourceRecord& r : m.Records(MessageSection::Additional)) {
        if (r.type != kTypeA && r.type != kTypeAaaa) continue;
        const std::string owner = MessageName(m, r.owner);
        if (!InZone(owner, zone)) continue;
        const auto address = RecordAddress(m, r);
        if (!address) continue;
        for (ZoneServer& s : next)
            if (s.name == owner) s.addresses.push_back(*address);
    }
    return TraceStepKind::Referral;
}

// Where an answer sends the walk next: the target its aliases (CNAME, DNAME) lead to when the
// answer holds no records of the type there and the answering zone cannot speak for it; empty
// when the walk is over.
std::string AliasTarget(const Message& m, const std::string& name, uint16_t type, const std::string& zone) {
    if (type == kTypeCname || type == kTypeAny) return {};
    std::string current = name;
    const auto answers = m.Records(MessageSection::Answer);
    for (size_t hop = 0; hop <= answers.size(); ++hop) {
        bool moved = false;
        bool found = false;
        for (const ResourceRecord& r : answers) {
            const std::string owner = MessageName(m, r.owner);
            if (r.type == type && owner == current) found = true;
        }
        if (found) return {};
        for (const ResourceRecord& r : answers) {
            const std::string owner = MessageName(m, r.owner);
            if (r.type == kTypeCname && owner == current) {
                const std::string target = MessageName(m, r.rdata);
                if (target.empty()) return {};
                current = target;
                moved = true;
                break;
            }
            if (r.type == kTypeDname && type != kTypeDname && owner != current && InZone(current, owner)) {
                const std::string target = MessageName(m, r.rdata);
                if (target.empty()) return {};
                current = DnameTarget(current, owner, target);
                moved = true;
                break;
            }
        }
        if (!moved) break;
    }
    if (current == name || InZone(current, zone)) return {};
    return current;
}

struct WalkEnd {
    enum How { Answered, Failed, Stopped } how = Failed;
    int step = -1;  // the answer's
};

class Walker {
public:
    Walker(TraceIo& io, const RootHints& hints, const TraceOptions& options)
        : io_(io), hints_(hints), options_(options) {}

    TraceResult result;

    // Walks `name` from the root and on through the aliases its answers lead to.
    WalkEnd Walk(const std::string& name, uint16_t type, int nesting, const std::string& resolving) {
        std::vector<std::string> names{name};
        std::string current = name;
        while (true) {
            const WalkEnd end = WalkOnce(current, type, nesting, resolving);
            if (end.how != WalkEnd::Answered) return end;
            const TraceStep& answer = result.steps[static_cast<size_t>(end.step)];
            Message m;
            ParseMessage(answer.exchange.reply.data(), answer.exchange.reply.size(), m);
            const std::string target = AliasTarget(m, current, type, answer.zone);
            if (target.empty()) return end;
            if (std::find(names.begin(), names.end(), target) != names.end()) {
                Fail(current, type, resolving, "alias loop: " + target + " was followed before");
                return {};
            }
            if (names.size() > static_cast<size_t>(kMaxTraceAliases)) {
                Fail(current, type, resolving, "more than " + std::to_string(kMaxTraceAliases) + " aliases");
                return {};
            }
            names.push_back(target);
            current = target;
            io_.WalkStarted(current, type, resolving);
        }
    }

private:
    // An error found without asking anyone: a step of its own, which ends the walk.
    void Fail(const std::string& name, uint16_t type, const std::string& resolving, std::string problem,
              const std::string& zone = {}) {
        TraceStep step;
        step.name = name;
        step.type = type;
        step.zone = zone;
        step.resolving = resolving;
        step.kind = TraceStepKind::Error;
        step.problem = std::move(problem);
        result.steps.push_back(step);
        io_.StepDone(result.steps.back(), nullptr);
    }

    void Silent(const std::string& server, const std::string& address, const std::string& why) {
        std::string entry = address.empty() ? server + ": " + why : server + " (" + address + "): " + why;
        if (std::find(result.silent.begin(), result.silent.end(), entry) == result.silent.end())
            result.silent.push_back(std::move(entry));
        if (!address.empty()) failed_.push_back(address);
    }

    bool FailedBefore(const ZoneServer& s) const {
        return std::any_of(s.addresses.begin(), s.addresses.end(), [&](const SocketAddress& a) {
            return std::find(failed_.begin(), failed_.end(), ServerAddressText(a)) != failed_.end();
        });
    }

    // One walk from the root to an answer, an error or the end of the servers.
    WalkEnd WalkOnce(const std::string& name, uint16_t type, int nesting, const std::string& resolving) {
        BuiltQuery built = BuildQueryMessage(Utf8ToUtf16(name), std::span<const uint16_t>(&type, 1), false,
                                             RandomMessageId(), options_.klass);
        if (built.problem != QueryProblem::None ||
            !AppendOptRecord(built.message, options_.ednsPayload, options_.dnssecOk)) {
            Fail(name, type, resolving, std::string("the name cannot be asked: ") + QueryProblemText(built.problem));
            return {};
        }
        if (hints_.servers.empty()) {
            Fail(name, type, resolving, "no root server", ".");
            return {};
        }
        std::string zone = ".";
        std::vector<ZoneServer> servers = hints_.servers;
        int steps = 0;
        while (true) {
            // Servers whose addresses came with the referral first (the others cost a walk), and
            // those that did not answer earlier in this trace last.
            std::stable_partition(servers.begin(), servers.end(), [](const ZoneServer& s) { return !s.addresses.empty(); });
            std::stable_partition(servers.begin(), servers.end(), [&](const ZoneServer& s) { return !FailedBefore(s); });
            bool moved = false;
            for (const ZoneServer& server : servers) {
                std::vector<SocketAddress> addresses = server.addresses;
                if (addresses.empty()) {
                    std::string why;
                    addresses = AddressesOf(server.name, nesting, why);
                    if (io_.AbortRequested()) {
                        result.aborted = true;
                        return {WalkEnd::Stopped};
                    }
                    if (addresses.empty()) {
                        TraceStep step;
                        step.name = name;
                        step.type = type;
                        step.zone = zone;
                        step.serverName = server.name;
                        step.resolving = resolving;
                        step.kind = TraceStepKind::NoAnswer;
                        step.problem = "no address: " + why;
                        Silent(server.name, {}, step.problem);
                        result.steps.push_back(step);
                        io_.StepDone(result.steps.back(), nullptr);
                        continue;
                    }
                }
                for (const SocketAddress& address : addresses) {
                    if (io_.AbortRequested()) {
                        result.aborted = true;
                        return {WalkEnd::Stopped};
                    }
                    if (steps >= kMaxTraceSteps) {
                        Fail(name, type, resolving, "more than " + std::to_string(kMaxTraceSteps) + " steps", zone);
                        return {};
                    }
                    if (exchanges_ >= kMaxTraceExchanges) {
                        Fail(name, type, resolving,
                             "more than " + std::to_string(kMaxTraceExchanges) + " questions in one trace", zone);
                        return {};
                    }
                    TraceStep step;
                    step.name = name;
                    step.type = type;
                    step.zone = zone;
                    step.serverName = server.name;
                    step.resolving = resolving;
                    step.asked = true;
                    const auto start = std::chrono::steady_clock::now();
                    step.exchange = io_.Ask(address, built.message);
                    step.milliseconds = MillisecondsSince(start);
                    ++steps;
                    ++exchanges_;
                    const std::string shown = ServerAddressText(address);
                    if (!step.exchange.Answered()) {
                        step.kind = TraceStepKind::NoAnswer;
                        step.problem = FailureText(step.exchange);
                        const bool aborted = step.exchange.failure == ExchangeFailure::Aborted || io_.AbortRequested();
                        if (!aborted) Silent(server.name, shown, step.problem);
                        result.steps.push_back(std::move(step));
                        io_.StepDone(result.steps.back(), nullptr);
                        if (aborted) {
                            result.aborted = true;
                            return {WalkEnd::Stopped};
                        }
                        continue;
                    }
                    ParseMessage(step.exchange.reply.data(), step.exchange.reply.size(), reply_);
                    std::vector<ZoneServer> next;
                    if (!reply_.HasHeader()) {
                        step.kind = TraceStepKind::NoAnswer;
                        step.problem = "a reply shorter than a message header";
                    } else if (reply_.Header().Rcode() == kRcodeRefused || reply_.Header().Rcode() == kRcodeServFail) {
                        // A lame server: the zone's next one may serve it.
                        step.kind = TraceStepKind::NoAnswer;
                        step.problem = RcodeText(reply_.Header().Rcode());
                    } else {
                        step.kind = Classify(reply_, step, step, next);
                    }
                    if (step.kind == TraceStepKind::NoAnswer) Silent(server.name, shown, step.problem);
                    const TraceStepKind kind = step.kind;
                    result.steps.push_back(std::move(step));
                    io_.StepDone(result.steps.back(), reply_.HasHeader() ? &reply_ : nullptr);
                    if (kind == TraceStepKind::NoAnswer) continue;
                    if (kind == TraceStepKind::Error) return {};
                    if (nesting == 0) result.zones.push_back(zone);
                    if (kind == TraceStepKind::Answer) return {WalkEnd::Answered, static_cast<int>(result.steps.size() - 1)};
                    zone = result.steps.back().childZone;
                    servers = std::move(next);
                    moved = true;
                    break;
                }
                if (moved) break;
            }
            if (!moved) {
                Fail(name, type, resolving, "no server of " + zone + " answered", zone);
                return {};
            }
        }
    }

    // The addresses of a server that came without glue, found by walks of their own (A, then
    // AAAA), once per trace.
    std::vector<SocketAddress> AddressesOf(const std::string& server, int nesting, std::string& why) {
        auto found = cache_.find(server);
        if (found != cache_.end()) {
            if (found->second.pending) {
                why = "finding its address needs its own address (a delegation loop)";
                return {};
            }
            why = found->second.problem;
            return found->second.addresses;
        }
        if (nesting + 1 > kMaxTraceNesting) {
            why = "more than " + std::to_string(kMaxTraceNesting) + " servers without glue in a row";
            return {};
        }
        cache_[server].pending = true;
        std::vector<SocketAddress> addresses;
        for (uint16_t type : {kTypeA, kTypeAaaa}) {
            io_.WalkStarted(server, type, server);
            const WalkEnd end = Walk(server, type, nesting + 1, server);
            if (end.how == WalkEnd::Stopped) {
                cache_.erase(server);
                return {};
            }
            if (end.how != WalkEnd::Answered) continue;
            const TraceStep& answer = result.steps[static_cast<size_t>(end.step)];
            Message m;
            ParseMessage(answer.exchange.reply.data(), answer.exchange.reply.size(), m);
            for (const ResourceRecord& r : m.Records(MessageSection::Answer))
                if (r.type == type)
                    if (auto address = RecordAddress(m, r)) addresses.push_back(*address);
            if (!addresses.empty()) break;
        }
        Cached& entry = cache_[server];
        entry.pending = false;
        entry.addresses = addresses;
        entry.problem = addresses.empty() ? "its name has no address" : "";
        why = entry.problem;
        return addresses;
    }

    struct Cached {
        bool pending = false;
        std::vector<SocketAddress> addresses;
        std::string problem;
    };

    TraceIo& io_;
    const RootHints& hints_;
    TraceOptions options_;
    std::map<std::string, Cached> cache_;
    int exchanges_ = 0;
    std::vector<std::string> failed_;  // addresses that gave no answer in this trace
    Message reply_;
};

}  // namespace

const char* TraceStepKindName(TraceStepKind kind) {
    switch (kind) {
        case TraceStepKind::Referral: return "referral";
        case TraceStepKind::Answer: return "answer";
        case TraceStepKind::Error: return "error";
        case TraceStepKind::NoAnswer: return "no answer";
    }
    return "error";
}

TraceResult TraceFromRoot(TraceIo& io, const RootHints& hints, std::string_view name, uint16_t type,
                          const TraceOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    Walker walker(io, hints, options);
    const WalkEnd end = walker.Walk(CanonicalName(name), type, 0, {});
    TraceResult result = std::move(walker.result);
    result.name = CanonicalName(name);
    result.type = type;
    if (end.how == WalkEnd::Answered) result.answerStep = end.step;
    result.milliseconds = MillisecondsSince(start);
    return result;
}

}  // namespace vexor
