#include "servers/name_resolver.h"

#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <thread>

#include "text/text_encoding.h"

namespace vexor {

struct CGetNameInfoThread::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable idle;
    bool drained = false;
    int running = 0;  // queued or under way
    int threads = 0;  // pool threads alive
    int poolSize = kDefaultPoolSize;
    std::deque<std::shared_ptr<ServerEntry>> queue;
    Changed changed;
    NameLookup lookup;
};

std::optional<std::string> SystemNameLookup(const SocketAddress& address) {
    char host[NI_MAXHOST];
    if (getnameinfo(address.Get(), address.length, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return std::nullopt;
    return std::string(host);
}

CGetNameInfoThread::CGetNameInfoThread(Changed changed, NameLookup lookup, int poolSize)
    : shared_(std::make_shared<Shared>()) {
    shared_->changed = std::move(changed);
    shared_->lookup = std::move(lookup);
    shared_->poolSize = poolSize > 0 ? poolSize : 1;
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

// One pool thread: takes queued rows until the queue is empty or drained, then ends. It holds
// the shared state, so it may outlive its owner.
template <typename SharedT>
void RunPool(const std::shared_ptr<SharedT>& shared) {
    // Lookups are background work: below the user-interface thread's priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
    std::unique_lock<std::mutex> lock(shared->mutex);
    while (!shared->drained && !shared->queue.empty()) {
        std::shared_ptr<ServerEntry> entry = std::move(shared->queue.front());
        shared->queue.pop_front();
        lock.unlock();
        // A row that went away while it waited costs no lookup.
        if (!entry->Detached()) {
            Publish(*shared, entry, u"Resolving...");
            const std::optional<std::string> host = shared->lookup(entry->address);
            Publish(*shared, entry, host ? Utf8ToUtf16(*host) : std::u16string());
        }
        entry.reset();
        lock.lock();
        if (--shared->running == 0) shared->idle.notify_all();
    }
    --shared->threads;
    shared->idle.notify_all();
}

}  // namespace

bool CGetNameInfoThread::StartResolver(std::shared_ptr<ServerEntry> entry) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->drained) return false;
    shared_->queue.push_back(std::move(entry));
    ++shared_->running;
    // Under the lock, a pool thread either sees this row before it ends or has already ended
    // and been counted out, so the row is never left without a thread to take it.
    if (shared_->threads >= shared_->poolSize) return true;
    try {
        std::thread([shared = shared_] { RunPool(shared); }).detach();
        ++shared_->threads;
    } catch (...) {
        if (shared_->threads > 0) return true;  // the running ones will take it
        shared_->queue.pop_back();
        if (--shared_->running == 0) shared_->idle.notify_all();
        return false;
    }
    return true;
}

void CGetNameInfoThread::DrainResolvers() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->drained = true;
    shared_->running -= static_cast<int>(shared_->queue.size());
    shared_->queue.clear();
    if (shared_->running == 0) shared_->idle.notify_all();
}

int CGetNameInfoThread::Running() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->running;
}

int CGetNameInfoThread::Threads() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->threads;
}

void CGetNameInfoThread::WaitIdle() const {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->idle.wait(lock, [this] { return shared_->running == 0; });
}

}  // namespace vexor
