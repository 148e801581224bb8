#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "output/output_log.h"
#include "net/socket_address.h"

namespace vexor {

// The largest message a TCP reply can carry: its length prefix is 16 bits.
inline constexpr size_t kMaxTcpReply = 65535;

// One TCP exchange with one server: connects, sends its own copy of the message behind the
// 2-byte length prefix, reads one length-prefixed reply, writes its progress rows and hands the
// reply to the report. Same use as CQueryThread: Run() on a thread of its own, Stop() from any.
class CTcpQueryThread {
public:
    // `announce` writes the "Sending query to" row first; a retry after a truncated reply has its
    // own row from the query command instead. `done` is the last thing Run() does with this object.
    CTcpQueryThread(OutputLog& log, std::span<const uint8_t> query, const SocketAddress& server, bool announce,
                    std::function<void()> done = {});
    ~CTcpQueryThread();
    CTcpQueryThread(const CTcpQueryThread&) = delete;
    CTcpQueryThread& operator=(const CTcpQueryThread&) = delete;

    // False when the stop signal could not be made; such a worker must not be run.
    bool Valid() const { return stopFd_ >= 0; }

    void Run();
    // Makes a waiting worker give up at once, without writing anything. Safe from any thread.
    void Stop();

    bool Succeeded() const { return succeeded_.load(std::memory_order_acquire); }
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // The reported reply and its round-trip time; read once Run() has ended with success.
    std::span<const uint8_t> Reply() const { return reply_; }
    uint32_t ReplyMilliseconds() const { return replyMilliseconds_; }

private:
    enum class Wait { Ready, Stopped, Failed };
    enum class Io { Done, Stopped, Closed, Failed };
    Wait WaitFor(int socketFd, short events);
    Io SendAll(int socketFd, const uint8_t* data, size_t size, int& error);
    Io ReceiveAll(int socketFd, uint8_t* data, size_t size, size_t& received, int& error);
    bool Exchange();

    OutputLog& log_;
    int stopFd_ = -1;  // eventfd: readable once Stop() was called
    std::atomic<bool> done_{false};
    SocketAddress server_;
    bool announce_;
    std::atomic<bool> succeeded_{false};
    std::vector<uint8_t> query_;
    std::function<void()> onDone_;
    std::vector<uint8_t> reply_;
    uint32_t replyMilliseconds_ = 0;
};

}  // namespace vexor
