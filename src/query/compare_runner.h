#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "output/output_log.h"
#include "query/query_command.h"
#include "query/query_control.h"

namespace vexor {

// One message of a comparison, as RunQuery built it.
struct CompareMessage {
    std::span<const uint8_t> message;    // as UDP and TCP carry it
    std::span<const uint8_t> padded;     // as TLS and HTTPS carry it
    std::span<const uint8_t> mac;        // with a TSIG key: the MACs the replies' cover
    std::span<const uint8_t> paddedMac;
    std::u16string_view sentName;
    uint16_t type = 1;
    uint16_t klass = 1;
};

struct CompareRound {
    int ticked = 0;
    bool answered = false;
    bool stopQuery = false;  // an abort, or no thread could be made
};

// Asks every ticked server the message at once, each `request.repeat` times one after another,
// on a small pool of threads; each ask has the server's own time-out. Writes the question row,
// each server's report in list order as soon as it and the servers before it are done, then the
// comparison's rows, and gives the comparison to hooks.ComparisonMade.
CompareRound CompareServers(OutputLog& log, QueryHooks& hooks, QueryControl& control, const QueryRequest& request,
                            const CompareMessage& message, std::vector<ExchangeResult>& exchanges);

}  // namespace vexor
