#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "query/exchange_result.h"

namespace vexor {

// How a compared server's ask ended.
enum class ServerStatus { Answered, TimedOut, Failed, Aborted };

// "answered", "timeout", "error", "aborted": the JSON report's words.
const char* ServerStatusName(ServerStatus status);

// One server of a comparison: the ask whose report was written (its first answered one, else its
// first), and the time of every answered ask.
struct ComparedServer {
    std::string server;       // its address as text, or an encrypted server's host as written
    uint16_t port = 53;
    std::string shownAs;      // as the rows name it: the address, or an encrypted server's URL
    TransportKind transport = TransportKind::Udp;  // of the exchange that ended the ask
    ServerStatus status = ServerStatus::Failed;
    std::string error;        // why it failed: its error row's text
    unsigned rcode = 0;       // of the reply (Answered)
    std::vector<uint8_t> reply;   // the reply reported (Answered)
    std::vector<double> samples;  // milliseconds from sending to reading, of each answered ask in order
    int group = -1;           // index into Comparison::groups; -1 without an answer
};

// Every ticked server asked one question, side by side.
struct Comparison {
    std::u16string name;  // as sent
    uint16_t type = 1;
    uint16_t klass = 1;
    int repeat = 1;
    std::vector<ComparedServer> servers;       // in list order
    std::vector<std::vector<size_t>> groups;  // the answered servers partitioned by equal answers

    bool Agree() const { return groups.size() <= 1; }
};

// The median of the samples (the mean of the middle two for an even count); 0 for none.
double MedianOf(std::span<const double> samples);

}  // namespace vexor
