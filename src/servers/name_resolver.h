#pragma once
#include <netinet/in.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "servers/server_entry.h"

namespace vexor {

// Looks up the host name of an address; nullopt when it has none. Injectable for tests.
using NameLookup = std::function<std::optional<std::string>(const sockaddr_in&)>;

// The system's reverse lookup: getnameinfo with NI_NAMEREQD.
std::optional<std::string> SystemNameLookup(const sockaddr_in& address);

// One short-lived thread per row looks up the row's host name ("Resolving..." while it runs).
// The result goes into the row's shared entry, never into a detached one; `changed` is then
// called on the resolver's thread (it must only post, never block). After DrainResolvers no
// resolver calls `changed` again, and DrainResolvers never waits for a lookup.
class CGetNameInfoThread {
public:
    using Changed = std::function<void(const std::shared_ptr<ServerEntry>&)>;

    explicit CGetNameInfoThread(Changed changed, NameLookup lookup = SystemNameLookup);
    ~CGetNameInfoThread();  // drains
    CGetNameInfoThread(const CGetNameInfoThread&) = delete;
    CGetNameInfoThread& operator=(const CGetNameInfoThread&) = delete;

    // False when no thread could be started: the row keeps its empty name.
    bool StartResolver(std::shared_ptr<ServerEntry> entry);
    void DrainResolvers();

    // Resolvers whose thread is still running (drained ones included); for tests.
    int Running() const;
    // Waits until no resolver thread runs; for tests and orderly exits.
    void WaitIdle() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace vexor
