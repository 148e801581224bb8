#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "query/exchange_result.h"
#include "query/root_hints.h"
#include "wire/message.h"

namespace vexor {

// The most steps one walk from the root takes before it is given up.
inline constexpr int kMaxTraceSteps = 30;
// The most exchanges a whole trace makes, its walks for glueless servers and aliases included.
inline constexpr int kMaxTraceExchanges = 200;
// How deep walks for the addresses of glueless servers nest, and how many aliases are followed.
inline constexpr int kMaxTraceNesting = 4;
inline constexpr int kMaxTraceAliases = 8;

enum class TraceStepKind {
    Referral,  // the server sent the walk to a child zone
    Answer,    // the server answered (records, no such name, no such data)
    Error,     // the walk stops here (a bad referral, a reply that is neither, too many steps)
    NoAnswer,  // the server did not answer, or answered REFUSED or SERVFAIL: the next one is asked
};
// "referral", "answer", "error", "no answer".
const char* TraceStepKindName(TraceStepKind kind);

// One step of a trace: one server of a zone asked about one name.
struct TraceStep {
    std::string name;       // the name asked, canonical
    uint16_t type = 0;
    std::string zone;       // the zone whose server was asked
    std::string serverName;
    bool asked = false;     // false: an error found without asking (too many steps, no address)
    ExchangeResult exchange;  // the server, the transport, the reply or why none came
    double milliseconds = 0;
    TraceStepKind kind = TraceStepKind::Error;
    std::string childZone;  // a referral's
    std::vector<std::string> childServers;
    std::string problem;    // why no answer, or the error
    std::string resolving;  // non-empty: a step of the walk for this server's address
};

// The walk's way out to the servers, and whoever shows its steps.
class TraceIo {
public:
    virtual ~TraceIo() = default;
    // Sends the message to one server and returns how the exchange ended (a time-out: TimedOut;
    // an abort: Aborted).
    virtual ExchangeResult Ask(const SocketAddress& server, std::span<const uint8_t> message) = 0;
    // Whether the user asked to stop.
    virtual bool AbortRequested() = 0;
    // A step is over; `reply` is its reply read once (null when none came).
    virtual void StepDone(const TraceStep& step, const Message* reply) = 0;
    // A new walk begins: for an alias's target, or for a glueless server's address.
    virtual void WalkStarted(const std::string& /*name*/, uint16_t /*type*/, const std::string& /*resolving*/) {}
};

struct TraceOptions {
    uint16_t klass = 1;
    uint16_t ednsPayload = 1232;  // the OPT record's UDP payload (always sent)
    bool dnssecOk = false;
};

struct TraceResult {
    std::string name;                // the question: its name, canonical, and type
    uint16_t type = 0;
    std::vector<TraceStep> steps;
    int answerStep = -1;             // the step whose reply is the final answer; -1: none
    std::vector<std::string> zones;  // the path of the zones the main walks went through
    std::vector<std::string> silent; // "name (address): why" of each server that did not answer
    double milliseconds = 0;
    bool aborted = false;
};

// Follows `name` (presentation text) from the root servers of `hints` down every delegation,
// one non-recursive question of `type` at a time, as TraceIo carries it.
TraceResult TraceFromRoot(TraceIo& io, const RootHints& hints, std::string_view name, uint16_t type,
                          const TraceOptions& options);

}  // namespace vexor
