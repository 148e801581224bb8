#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "output/text_encoding.h"
#include "servers/ipv4_address.h"
#include "servers/name_resolver.h"
#include "servers/server_list.h"

namespace vexor {
namespace {

// A lookup the test releases by hand; answers "host-<last byte>" or no name for .99.
class Gate {
public:
    NameLookup Lookup() {
        return [this](const sockaddr_in& a) -> std::optional<std::string> {
            std::unique_lock<std::mutex> lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            const auto* b = reinterpret_cast<const unsigned char*>(&a.sin_addr.s_addr);
            if (b[3] == 99) return std::nullopt;
            return "host-" + std::to_string(b[3]);
        };
    }
    void WaitForWaiting(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= n; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

sockaddr_in Server(int last) {
    in_addr a{};
    inet_pton(AF_INET, ("192.0.2." + std::to_string(last)).c_str(), &a);
    return DnsServerAddress(a);
}

TEST(NameResolver, ManyRowsResolveInParallelAndNamelessShowsUnknow) {
    Gate gate;
    std::atomic<int> changes{0};
    CGetNameInfoThread resolvers([&](const std::shared_ptr<ServerEntry>&) { ++changes; }, gate.Lookup());
    ServerList list([&](const std::shared_ptr<ServerEntry>& e) { resolvers.StartResolver(e); });
    for (int i = 1; i <= 10; ++i) list.AddServer(Server(i), 0);
    list.AddServer(Server(99), 0);
    gate.WaitForWaiting(11);  // all eleven lookups are under way at once
    EXPECT_EQ(Utf16ToUtf8(list.DisplayText(0, 1)), "Resolving...");
    gate.Open();
    resolvers.WaitIdle();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Utf16ToUtf8(list.DisplayText(i, 1)), "host-" + std::to_string(i + 1));
    EXPECT_EQ(Utf16ToUtf8(list.DisplayText(10, 1)), "Unknow");
    EXPECT_EQ(changes.load(), 22);
}

TEST(NameResolver, DeletedAndRebuiltRowsAreNeverWritten) {
    Gate gate;
    CGetNameInfoThread resolvers([](const std::shared_ptr<ServerEntry>&) {}, gate.Lookup());
    ServerList list([&](const std::shared_ptr<ServerEntry>& e) { resolvers.StartResolver(e); });
    for (int i = 1; i <= 4; ++i) list.AddServer(Server(i), 0);
    gate.WaitForWaiting(4);
    const std::shared_ptr<ServerEntry> deleted = list.Row(1).entry;
    list.Select(1);
    list.DeleteSelected();
    const std::shared_ptr<ServerEntry> moved = list.Row(2).entry;  // 192.0.2.4
    list.Select(2);
    list.MoveServerUp();
    const std::shared_ptr<ServerEntry> rebuilt = list.Row(0).entry;
    list.Clear();
    list.AddServer(Server(7), 0);
    gate.Open();
    resolvers.WaitIdle();
    EXPECT_EQ(Utf16ToUtf8(deleted->Name()), "Resolving...");  // frozen when its row went away
    EXPECT_EQ(Utf16ToUtf8(rebuilt->Name()), "Resolving...");
    EXPECT_TRUE(moved->Detached());
    EXPECT_EQ(Utf16ToUtf8(list.DisplayText(0, 1)), "host-7");
}

TEST(NameResolver, DrainNeverWaitsForAHangingLookupAndSilencesLateResults) {
    Gate gate;
    std::atomic<int> changesAfterDrain{0};
    std::atomic<bool> drained{false};
    auto resolvers = std::make_unique<CGetNameInfoThread>(
        [&](const std::shared_ptr<ServerEntry>&) {
            if (drained) ++changesAfterDrain;
        },
        gate.Lookup());
    auto entry = std::make_shared<ServerEntry>(Server(5), 0);
    ASSERT_TRUE(resolvers->StartResolver(entry));
    gate.WaitForWaiting(1);
    const auto start = std::chrono::steady_clock::now();
    resolvers->DrainResolvers();
    drained = true;
    resolvers.reset();  // the owner goes away while the lookup still hangs
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    gate.Open();
    // The detached thread finishes on its own; give it a moment, then nothing may have arrived.
    for (int i = 0; i < 100 && entry.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(changesAfterDrain.load(), 0);
    EXPECT_EQ(Utf16ToUtf8(entry->Name()), "Resolving...");
}

}  // namespace
}  // namespace vexor
