#pragma once
#include <netinet/in.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "net/socket_address.h"
#include "servers/server_entry.h"

namespace vexor {

// Looks up the host name of an address; nullopt when it has none. Injectable for tests.
using NameLookup = std::function<std::optional<std::string>(const SocketAddress&)>;

// The system's reverse lookup of either family: getnameinfo with NI_NAMEREQD.
std::optional<std::string> SystemNameLookup(const SocketAddress& address);

// Looks up the rows' host names on a small pool of threads ("Resolving..." while a row's lookup
// runs): at most `poolSize` lookups at once, the other rows wait in a queue, in the order they
// were added. The result goes into the row's shared entry, never into a detached one (a row
// whose entry was detached while it waited is skipped); `changed` is then called on the
// pool's thread (it must only post, never block). DrainResolvers drops the queue, and after it
// no lookup calls `changed` again; it never waits for a lookup. A pool thread ends when the
// queue is empty, so an idle list holds no thread.
class CGetNameInfoThread {
public:
    using Changed = std::function<void(const std::shared_ptr<ServerEntry>&)>;
    static constexpr int kDefaultPoolSize = 4;

    explicit CGetNameInfoThread(Changed changed, NameLookup lookup = SystemNameLookup, int poolSize = kDefaultPoolSize);
    ~CGetNameInfoThread();  // drains
    CGetNameInfoThread(const CGetNameInfoThread&) = delete;
    CGetNameInfoThread& operator=(const CGetNameInfoThread&) = delete;

    // Queues the row's lookup. False when it was not queued (drained, or no pool thread could
    // be started): the row keeps its empty name.
    bool StartResolver(std::shared_ptr<ServerEntry> entry);
    void DrainResolvers();

    // Lookups queued or under way (dropped ones not counted); for tests.
    int Running() const;
    // Pool threads alive (drained ones still finishing a lookup included); for tests.
    int Threads() const;
    // Waits until no lookup is queued or under way; for tests and orderly exits.
    void WaitIdle() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace vexor
