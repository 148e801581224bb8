#pragma once
// What the transport tests share: a fixed message, one exchange run to its end, and the rows a
// whole query writes for one server.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/stop_signal.h"
#include "output/output_log.h"
#include "query/query_command.h"
#include "query/query_runner.h"
#include "query/transport.h"
#include "text/text_encoding.h"

namespace vexor::testing {

// A 32-byte query for www.vexor.test A, ID 0x1234, recursion desired: the message the query
// command builds for the same name and type, but for its random ID.
inline const std::vector<uint8_t> kQuery = {0x12, 0x34, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 3,    'w',  'w',  'w',  5,    'v',  'e',  'x',  'o',  'r',
                                            4,    't',  'e',  's',  't',  0,    0x00, 0x01, 0x00, 0x01};

// Opens the transport and runs its exchange of kQuery on the calling thread.
inline ExchangeResult ExchangeOnce(Transport& transport, const StopSignal& stop) {
    ExchangeResult r = transport.Open();
    EXPECT_TRUE(r.Answered()) << r.errorText;
    if (!r.Answered()) return r;
    return transport.Exchange(kQuery, stop);
}

inline ExchangeResult ExchangeOnce(Transport& transport) {
    StopSignal stop;
    return ExchangeOnce(transport, stop);
}

// Runs the exchange on a thread of its own, gives the stop once `ready` returns, and waits.
template <typename Ready>
ExchangeResult StoppedExchange(Transport& transport, Ready&& ready) {
    StopSignal stop;
    ExchangeResult r;
    std::thread t([&] { r = ExchangeOnce(transport, stop); });
    ready();
    stop.Stop();
    t.join();
    return r;
}

// Hooks with one time-out for every server; keeps the outcome of the last query.
class FixedTimeoutHooks : public QueryHooks {
public:
    explicit FixedTimeoutHooks(int timeout) : timeout_(timeout) {}
    int TimeoutSeconds() override { return timeout_; }
    void ResetOutput(bool) override {}
    void QueryFinished(const QueryOutcome& outcome) override {
        std::lock_guard<std::mutex> lock(mutex_);
        outcome_ = outcome;
    }
    QueryOutcome Outcome() {
        std::lock_guard<std::mutex> lock(mutex_);
        return outcome_;
    }

private:
    int timeout_;
    std::mutex mutex_;
    QueryOutcome outcome_;
};

// A query for www.vexor.test A to the given servers, in order, every one ticked.
inline QueryRequest RequestTo(const std::vector<SocketAddress>& servers, bool tcpOnly = false) {
    QueryRequest r;
    r.name = u"www.vexor.test";
    r.typeRowCount = 40;
    r.tickedTypes = {1};
    r.tcpOnly = tcpOnly;
    for (const SocketAddress& a : servers) {
        QueryServerRow row;
        row.ticked = true;
        row.address = a;
        r.servers.push_back(row);
    }
    return r;
}

// Runs a whole query on the calling thread; the rows land in `log`.
inline QueryOutcome RunWholeQuery(OutputLog& log, const QueryRequest& request, QueryControl& control,
                                  int timeout = 5) {
    FixedTimeoutHooks hooks(timeout);
    return RunQuery(log, hooks, request, control);
}

inline QueryOutcome RunWholeQuery(OutputLog& log, const QueryRequest& request, int timeout = 5) {
    QueryControl control;
    return RunWholeQuery(log, request, control, timeout);
}

inline std::vector<std::string> RowTexts(const OutputLog& log) {
    std::vector<std::string> out;
    for (const OutputRow& r : log.Rows()) out.push_back(Utf16ToUtf8(r.text));
    return out;
}

inline bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Tells a waiting test when a row with the given text (or, as a prefix, beginning with it) has
// been appended.
class RowSeen : public OutputListener {
public:
    enum class Match { Whole, Prefix };
    explicit RowSeen(std::u16string text, Match match = Match::Whole) : text_(std::move(text)), match_(match) {}
    void RowsAppended(int, std::span<const OutputRowView> rows) override {
        for (const OutputRowView& r : rows) {
            if (match_ == Match::Whole ? r.text != text_ : r.text.rfind(text_, 0) != 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            seen_ = true;
            changed_.notify_all();
        }
    }
    bool Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return seen_; });
    }

private:
    std::u16string text_;
    Match match_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool seen_ = false;
};

}  // namespace vexor::testing
