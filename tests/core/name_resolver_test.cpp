/*
 * Drives the pool that looks up server names, with lookups that the test can hold back and
 * release. Adding a row to a ServerList calls back into StartResolver, the pool runs the lookup on
 * its own threads, and the result appears in the row's entry and through the change callback. Most
 * tests follow one order: add rows, wait until lookups have begun, change or drain something, open
 * the gate, wait for idle, then check. The gate is declared before the pool that uses it, so it is
 * destroyed later.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "text/text_encoding.h"
#include "servers/ipv4_address.h"
#include "servers/name_resolver.h"
#include "servers/server_address.h"
#include "servers/server_list.h"

namespace vexor {
namespace {

// The last byte of an IPv4 server's address.
int LastByte(const SocketAddress& a) {
    // The storage is read as sockaddr_in without a look at the family, so this must not be given
    // an IPv6 address.
    return reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(&a.storage)->sin_addr)[3];
}

// A lookup the test releases by hand; answers "host-<last byte>" or no name for .99.
class Gate {
public:
    // The returned function captures this gate by pointer, so the gate must outlive every lookup,
    // including one left on a detached thread.
    NameLookup Lookup() {
        return [this](const SocketAddress& a) -> std::optional<std::string> {
            std::unique_lock<std::mutex> lock(mutex_);
            ++waiting_;
            looked_.push_back(LastByte(a));
            // waiting_ counts all lookups ever begun and never goes down; less done_ it gives
            // those under way. With five begun and two done, three are running.
            peak_ = std::max(peak_, waiting_ - done_);
            // One condition variable serves both the test in WaitForWaiting and the blocked
            // lookups, so all must be woken.
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            ++done_;
            if (LastByte(a) == 99) return std::nullopt;
            return "host-" + std::to_string(LastByte(a));
        };
    }
    void WaitForWaiting(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= n; });
    }
    // The last address bytes looked up, in the order the lookups began.
    std::vector<int> Looked() {
        std::lock_guard<std::mutex> lock(mutex_);
        return looked_;
    }
    // The most lookups that were under way at one time.
    int Peak() {
        std::lock_guard<std::mutex> lock(mutex_);
        return peak_;
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Never set back, so lookups that begin later pass straight through.
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    int done_ = 0;
    int peak_ = 0;
    std::vector<int> looked_;
    bool open_ = false;
};

sockaddr_in Server(int last) {
    in_addr a{};
    inet_pton(AF_INET, ("192.0.2." + std::to_string(last)).c_str(), &a);
    return DnsServerAddress(a);
}

TEST(NameResolver, ManyRowsResolveOnABoundedPoolAndNamelessShowsUnknow) {
    Gate gate;
    std::atomic<int> changes{0};
    CGetNameInfoThread resolvers([&](const std::shared_ptr<ServerEntry>&) { ++changes; }, gate.Lookup(), 3);
    ServerList list([&](const std::shared_ptr<ServerEntry>& e) { resolvers.StartResolver(e); });
    for (int i = 1; i <= 10; ++i) list.AddServer(Server(i), 0);
    list.AddServer(Server(99), 0);
    gate.WaitForWaiting(3);  // the pool is busy; the other rows wait their turn
    EXPECT_EQ(resolvers.Threads(), 3);
    // Running counts queued rows too: three lookups under way plus eight waiting.
    EXPECT_EQ(resolvers.Running(), 11);
    EXPECT_EQ(Utf16ToUtf8(list.DisplayText(0, 1)), "Resolving...");
    // Row 10 is still queued, so its name is empty, which is shown the same way as a lookup
    // without an answer.
    EXPECT_EQ(Utf16ToUtf8(list.DisplayText(10, 1)), "Unknow");
    gate.Open();
    // Must come after Open, since the held lookups could not finish before, and ahead of the
    // checks, since names are set on pool threads.
    resolvers.WaitIdle();
    EXPECT_LE(gate.Peak(), 3);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Utf16ToUtf8(list.DisplayText(i, 1)), "host-" + std::to_string(i + 1));
    EXPECT_EQ(Utf16ToUtf8(list.DisplayText(10, 1)), "Unknow");
    // Two changes for each of the 11 rows: one for "Resolving..." and one for the outcome, even
    // when there is no name.
    EXPECT_EQ(changes.load(), 22);
}

TEST(NameResolver, DeletedAndRebuiltRowsAreNeverWritten) {
    Gate gate;
    CGetNameInfoThread resolvers([](const std::shared_ptr<ServerEntry>&) {}, gate.Lookup());
    ServerList list([&](const std::shared_ptr<ServerEntry>& e) { resolvers.StartResolver(e); });
    for (int i = 1; i <= 4; ++i) list.AddServer(Server(i), 0);
    // Needs four lookups at once, so the pool's default limit must be at least four or this would
    // wait forever.
    gate.WaitForWaiting(4);
    // The shared pointer keeps the entry readable after its row has gone.
    const std::shared_ptr<ServerEntry> deleted = list.Row(1).entry;
    list.Select(1);
    list.DeleteSelected();
    // The deletion left .1, .3 and .4, so index 2 is now the fourth server.
    const std::shared_ptr<ServerEntry> moved = list.Row(2).entry;  // 192.0.2.4
    list.Select(2);
    list.MoveServerUp();
    const std::shared_ptr<ServerEntry> rebuilt = list.Row(0).entry;
    list.Clear();
    // The new row reuses index 0, so a late result stored by row index instead of by entry would
    // show up here.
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
    // Held by pointer so that the test can destroy it while a lookup is still blocked.
    auto resolvers = std::make_unique<CGetNameInfoThread>(
        [&](const std::shared_ptr<ServerEntry>&) {
            if (drained) ++changesAfterDrain;
        },
        gate.Lookup());
    auto entry = std::make_shared<ServerEntry>(Server(5), 0);
    ASSERT_TRUE(resolvers->StartResolver(entry));
    // Without this the drain might find the row still queued and simply drop it, and no hanging
    // lookup would be tested.
    gate.WaitForWaiting(1);
    const auto start = std::chrono::steady_clock::now();
    resolvers->DrainResolvers();
    // Set only after the drain returns, so a change reported during the drain is not counted.
    drained = true;
    resolvers.reset();  // the owner goes away while the lookup still hangs
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    gate.Open();
    // The detached thread finishes on its own; give it a moment, then nothing may have arrived.
    for (int i = 0; i < 100 && entry.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(changesAfterDrain.load(), 0);
    EXPECT_EQ(Utf16ToUtf8(entry->Name()), "Resolving...");
}

TEST(NameResolver, QueuedRowsThatGoAwayCostNoLookupAndDrainDropsTheQueue) {
    Gate gate;
    // A single thread makes the lookup order predictable, so the exact list can be compared below.
    CGetNameInfoThread resolvers([](const std::shared_ptr<ServerEntry>&) {}, gate.Lookup(), 1);
    ServerList list([&](const std::shared_ptr<ServerEntry>& e) { resolvers.StartResolver(e); });
    for (int i = 1; i <= 4; ++i) list.AddServer(Server(i), 0);
    gate.WaitForWaiting(1);
    list.Select(1);  // 192.0.2.2, still queued
    list.DeleteSelected();
    gate.Open();
    resolvers.WaitIdle();
    EXPECT_EQ(gate.Looked(), (std::vector<int>{1, 3, 4}));

    Gate held;
    auto drained = std::make_unique<CGetNameInfoThread>([](const std::shared_ptr<ServerEntry>&) {}, held.Lookup(), 1);
    std::vector<std::shared_ptr<ServerEntry>> entries;
    for (int i = 5; i <= 7; ++i) {
        entries.push_back(std::make_shared<ServerEntry>(Server(i), 0));
        ASSERT_TRUE(drained->StartResolver(entries.back()));
    }
    held.WaitForWaiting(1);
    drained->DrainResolvers();
    // Three were started; the two still queued were dropped.
    EXPECT_EQ(drained->Running(), 1);  // only the lookup under way is left
    EXPECT_FALSE(drained->StartResolver(std::make_shared<ServerEntry>(Server(8), 0)));
    held.Open();
    drained->WaitIdle();
    // Being idle does not mean the thread has ended, so this polls for up to 100 * 10 ms, about a
    // second.
    for (int i = 0; i < 100 && drained->Threads() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(drained->Threads(), 0);
    EXPECT_EQ(held.Looked(), (std::vector<int>{5}));
    // The entry never left the queue, so it did not even get the "Resolving..." text.
    EXPECT_EQ(Utf16ToUtf8(entries[1]->Name()), "");
}

// IPv6 rows are looked up like the others: the lookup gets the row's own address (port 53, the
// zone as its scope) and its answer is the row's name.
TEST(NameResolver, IPv6RowsGoToTheLookupWithTheirZone) {
    struct Row { const char16_t* address; const char* name; };
    const Row rows[] = {{u"2001:db8::53", "v6.vexor.test"}, {u"fe80::1%lo", "zoned.vexor.test"},
                        {u"192.0.2.1", "v4.vexor.test"}, {u"2001:db8::99", nullptr}};
    // The lookup runs on the pool's thread while the list belongs to the test.
    std::mutex mutex;
    std::vector<std::string> looked;
    const NameLookup lookup = [&](const SocketAddress& a) -> std::optional<std::string> {
        std::lock_guard<std::mutex> lock(mutex);
        looked.push_back(ServerAddressText(a) + " port " + std::to_string(SocketPort(a)));
        for (const Row& row : rows) {
            const std::optional<SocketAddress> own = ParseListServerAddress(row.address);
            if (own && SameSocketAddress(*own, a) && row.name) return std::string(row.name);
        }
        return std::nullopt;
    };
    // One thread, so the lookups come in row order and can be compared as a list.
    CGetNameInfoThread resolvers([](const std::shared_ptr<ServerEntry>&) {}, lookup, 1);
    ServerList list([&](const std::shared_ptr<ServerEntry>& e) { resolvers.StartResolver(e); });
    for (const Row& row : rows) list.AddServer(*ParseListServerAddress(row.address), 0);
    resolvers.WaitIdle();
    EXPECT_EQ(looked, (std::vector<std::string>{"2001:db8::53 port 53", "fe80::1%lo port 53", "192.0.2.1 port 53",
                                                "2001:db8::99 port 53"}));
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.DisplayText(i, 0), rows[i].address);
        EXPECT_EQ(Utf16ToUtf8(list.DisplayText(i, 1)), rows[i].name ? rows[i].name : "Unknow");
    }
}

}  // namespace
}  // namespace vexor
