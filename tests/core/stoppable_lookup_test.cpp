// A server's host name is looked up within its time-out, and an abort ends the wait at once even
// when the system's resolver hangs; the lookup left behind never touches the query again.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "query/stoppable_lookup.h"

namespace vexor {
namespace {

using namespace std::chrono_literals;

// A resolver that answers only when released; it may be released after its waiter is gone.
struct HeldResolver {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        released.notify_all();
    }
    HostLookupFunction Function(const std::shared_ptr<HeldResolver>& self) {
        return [self](const std::string&, uint16_t port) {
            std::unique_lock<std::mutex> lock(self->mutex);
            self->released.wait(lock, [&] { return self->open; });
            HostLookup found;
            found.addresses.push_back(*ParseServerAddress("127.0.0.17", port));
            return found;
        };
    }
};

TEST(StoppableLookup, AnswerTimeOutAndAbort) {
    {
        SCOPED_TRACE("answered");
        auto resolver = std::make_shared<HeldResolver>();
        resolver->Release();
        QueryControl control;
        const WaitedLookup w = RunStoppableLookup(resolver->Function(resolver), "dns.vexor.test", 853, control,
                                                  std::chrono::steady_clock::now() + 10s);
        EXPECT_EQ(w.end, WaitEnd::Done);
        ASSERT_EQ(w.found.addresses.size(), 1u);
        EXPECT_EQ(SocketPort(w.found.addresses[0]), 853);
    }
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "aborted" : "timed out");
        auto resolver = std::make_shared<HeldResolver>();
        WaitedLookup w;
        {
            auto control = std::make_unique<QueryControl>();
            std::thread aborter;
            if (abort) aborter = std::thread([&] {
                std::this_thread::sleep_for(50ms);
                control->RequestAbort();
            });
            const auto deadline = std::chrono::steady_clock::now() + (abort ? 30s : 100ms);
            w = RunStoppableLookup(resolver->Function(resolver), "dns.vexor.test", 853, *control, deadline);
            if (aborter.joinable()) aborter.join();
        }
        // The query's control is gone; the hung lookup ends later and must not reach it.
        resolver->Release();
        EXPECT_EQ(w.end, abort ? WaitEnd::Aborted : WaitEnd::TimedOut);
        EXPECT_TRUE(w.found.addresses.empty());
    }
    std::this_thread::sleep_for(50ms);  // let the released lookups end under the sanitizers' eyes
}

}  // namespace
}  // namespace vexor
