#pragma once
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "output/output_log.h"
#include "net/socket_address.h"

namespace vexor {

// "%u.%03u sec": whole seconds and the remaining milliseconds.
std::u16string FormatElapsed(uint32_t milliseconds);

// A monotonic millisecond clock; only differences between two readings mean anything.
uint32_t MonotonicMilliseconds();

// The largest reply taken; a longer datagram is a receive failure.
inline constexpr size_t kReplyBufferSize = 1024;

// One UDP exchange with one server: sends its own copy of the message, waits for one reply from
// exactly that address and port, writes its progress rows and hands the reply to the report.
// Run() is the thread's whole work; the owner starts it on a thread of its own and may Stop() it
// from any thread.
class CQueryThread {
public:
    // `done` is called as the very last thing Run() does with this object.
    CQueryThread(OutputLog& log, std::span<const uint8_t> query, const SocketAddress& server,
                 std::function<void()> done = {});
    ~CQueryThread();
    CQueryThread(const CQueryThread&) = delete;
    CQueryThread& operator=(const CQueryThread&) = delete;

    // False when the stop signal could not be made; such a worker must not be run.
    bool Valid() const { return stopFd_ >= 0; }

    void Run();
    // Makes a waiting worker give up at once, without writing anything. Safe from any thread.
    void Stop();

    bool Succeeded() const { return succeeded_.load(std::memory_order_acquire); }
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // The reported reply had its TC flag set: the server could not fit the whole answer.
    bool Truncated() const { return truncated_.load(std::memory_order_acquire); }

    // A larger reply buffer, for a query that offers a larger UDP payload; before Run().
    void SetReplyBufferSize(size_t size) { replyBufferSize_ = size > kReplyBufferSize ? size : kReplyBufferSize; }

    // The reported reply and its round-trip time; read once Run() has ended with success.
    std::span<const uint8_t> Reply() const { return reply_; }
    uint32_t ReplyMilliseconds() const { return replyMilliseconds_; }

private:
    enum class Wait { Ready, Stopped, Failed };
    Wait WaitFor(int socketFd, short events);
    bool Exchange();

    OutputLog& log_;
    int stopFd_ = -1;  // eventfd: readable once Stop() was called
    std::atomic<bool> done_{false};
    SocketAddress server_;
    std::atomic<bool> succeeded_{false};
    std::atomic<bool> truncated_{false};
    size_t replyBufferSize_ = kReplyBufferSize;
    std::vector<uint8_t> query_;
    std::function<void()> onDone_;
    std::vector<uint8_t> reply_;
    uint32_t replyMilliseconds_ = 0;
};

}  // namespace vexor
