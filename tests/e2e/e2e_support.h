/*
 * Builds a query request, runs it in-process until it ends, and turns the logged rows into UTF-8
 * strings that can be searched. Request takes the server rows, and RunToEnd writes to the caller's
 * OutputLog and returns the outcome that its FixedHooks kept. Texts then copies the log's rows out
 * for Count and IndexOf. SilentServer is independent of that path and holds its port only as long
 * as the object lives.
 */
#pragma once
// What the end-to-end tests share: the fixture's server, running a whole query, reading rows.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "output/output_log.h"
#include "text/text_encoding.h"
#include "query/query_command.h"

namespace vexor::e2e {

// The nsd of scripts/dns-fixture.
inline QueryServerRow FixtureServer() {
    QueryServerRow row;
    row.ticked = true;
    row.address = *ParseServerAddress("127.0.0.77", 53);
    return row;
}

// A DNS server that takes queries on port 53 and never answers: a bound UDP socket nobody
// reads. (An address where nothing listens refuses at once instead.)
class SilentServer {
public:
    explicit SilentServer(const char* address) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(53);
        inet_pton(AF_INET, address, &a.sin_addr);
        // A failed socket or bind does not throw, so check Bound() before relying on the silence.
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool Bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

inline QueryServerRow ServerAt(const sockaddr_in& address) {
    QueryServerRow row;
    row.ticked = true;
    row.address = address;
    return row;
}

// Keeps the latest outcome and counts the calls. The mutex lets QueryFinished run on a different
// thread from the reader, and Outcome returns a copy made under the lock.
class FixedHooks : public QueryHooks {
public:
    explicit FixedHooks(int timeout) : timeout_(timeout) {}
    int TimeoutSeconds() override { return timeout_; }
    void ResetOutput(bool) override {}
    void QueryFinished(const QueryOutcome& outcome) override {
        std::lock_guard<std::mutex> lock(mutex_);
        outcome_ = outcome;
        ++finished_;
    }
    QueryOutcome Outcome() {
        std::lock_guard<std::mutex> lock(mutex_);
        return outcome_;
    }
    int Finished() {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished_;
    }

private:
    int timeout_;
    std::mutex mutex_;
    QueryOutcome outcome_;
    int finished_ = 0;
};

inline QueryRequest Request(std::u16string name, std::vector<uint16_t> types, std::vector<QueryServerRow> servers) {
    QueryRequest r;
    r.name = std::move(name);
    r.typeRowCount = 40;
    r.tickedTypes = std::move(types);
    r.servers = std::move(servers);
    return r;
}

// Runs the query to its end through the command, as the programs do.
inline QueryOutcome RunToEnd(OutputLog& log, const QueryRequest& request, int timeout) {
    // Declared before the command, so it is destroyed after it.
    FixedHooks hooks(timeout);
    QueryCommand command(log, hooks);
    // A start that is refused gives a default QueryOutcome, with no wait.
    if (command.Start(request) != QueryStartResult::Started) return {};
    command.Wait();
    return hooks.Outcome();
}

inline std::vector<std::string> Texts(const OutputLog& log) {
    std::vector<std::string> out;
    for (const OutputRow& r : log.Rows()) out.push_back(Utf16ToUtf8(r.text));
    return out;
}

inline int Count(const std::vector<std::string>& rows, const std::string& prefix) {
    int n = 0;
    // rfind from position 0 can match only at the start: "Answer" counts "Answer Records:" but not
    // "No Answer".
    for (const auto& r : rows) n += r.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

inline int IndexOf(const std::vector<std::string>& rows, const std::string& prefix, int from = 0) {
    // A negative from turns into a huge index, so passing on an earlier -1 gives -1 again.
    for (size_t i = static_cast<size_t>(from); i < rows.size(); ++i)
        if (rows[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace vexor::e2e
