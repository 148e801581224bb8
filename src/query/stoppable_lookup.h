#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "net/host_lookup.h"
#include "query/query_control.h"
#include "query/stoppable_exchange.h"

namespace vexor {

using HostLookupFunction = std::function<HostLookup(const std::string& host, uint16_t port)>;

struct WaitedLookup {
    HostLookup found;  // when the lookup ended by itself
    WaitEnd end = WaitEnd::Done;
};

// Looks a host name up on a thread of its own and waits on the calling thread for whichever comes
// first: its end, the deadline or an abort. The system's resolver cannot be stopped, so a lookup
// that is given up on goes on alone and its answer is dropped; it never touches `control` again.
WaitedLookup RunStoppableLookup(const HostLookupFunction& lookup, const std::string& host, uint16_t port,
                                QueryControl& control, Deadline deadline);

}  // namespace vexor
