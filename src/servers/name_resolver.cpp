#include "servers/name_resolver.h"

#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "output/text_encoding.h"

namespace vexor {

struct CGetNameInfoThread::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable idle;
    bool drained = false;
    int running = 0;
    Changed changed;
    NameLookup lookup;
};

std::optional<std::string> SystemNameLookup(const sockaddr_in& address) {
    char host[256];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return std::nullopt;
    return std::string(host);
}

CGetNameInfoThread::CGetNameInfoThread(Changed changed, NameLookup lookup) : shared_(std::make_shared<Shared>()) {
    shared_->changed = std::move(changed);
    shared_->lookup = std::move(lookup);
}

CGetNameInfoThread::~CGetNameInfoThread() { DrainResolvers(); }

namespace {

// Publishes a name and tells the owner, unless the resolvers were drained meanwhile.
template <typename SharedT>
void Publish(SharedT& shared, const std::shared_ptr<ServerEntry>& entry, std::u16string_view name) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.drained) return;
    if (entry->SetName(name) && shared.changed) shared.changed(entry);
}

}  // namespace

bool CGetNameInfoThread::StartResolver(std::shared_ptr<ServerEntry> entry) {
    std::shared_ptr<Shared> shared = shared_;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->drained) return false;
        ++shared->running;
    }
    auto work = [shared, entry]() {
        // Lookups are background work: below the user-interface thread's priority.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
        if (!entry->Detached()) {
            Publish(*shared, entry, u"Resolving...");
            const std::optional<std::string> host = shared->lookup(entry->address);
            Publish(*shared, entry, host ? Utf8ToUtf16(*host) : std::u16string());
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (--shared->running == 0) shared->idle.notify_all();
    };
    try {
        std::thread(std::move(work)).detach();
    } catch (...) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (--shared->running == 0) shared->idle.notify_all();
        return false;
    }
    return true;
}

void CGetNameInfoThread::DrainResolvers() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->drained = true;
}

int CGetNameInfoThread::Running() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->running;
}

void CGetNameInfoThread::WaitIdle() const {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->idle.wait(lock, [this] { return shared_->running == 0; });
}

}  // namespace vexor
