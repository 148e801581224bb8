#pragma once
// A TCP "DNS server" run by the test itself, for the stream faults no real server shows on
// demand: a reset, a close after the length prefix, a length promising more than comes, a
// listener that never accepts.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "query_scripted_server.h"

namespace vexor::testing {

enum class TcpBehaviour {
    Reply,               // a whole reply of `size` bytes behind its length prefix
    Reset,               // reads the query, then resets the connection
    CloseBeforeLength,   // reads the query, then closes without a byte
    CloseAfterLength,    // sends the length prefix of a `size`-byte reply, then closes
    ShortThenClose,      // sends the prefix 65535 and `size` bytes of it, then closes
    ShortThenSilent,     // sends the prefix 65535 and `size` bytes of it, then waits
    ZeroLength,          // sends the prefix 0, then closes
    WrongId,             // a whole reply, but with another message ID
    ExtraBytes,          // a whole reply and 7 bytes more, all behind one length prefix
    NeverAccept,         // listens, never accepts
};

struct TcpScript {
    TcpBehaviour behaviour = TcpBehaviour::Reply;
    size_t size = 0;  // as for ServerScript: 0 = header and question only
};

class TcpScriptedServer {
public:
    // Port 0 takes a free port; a given port (e.g. a ScriptedServer's) is shared with its UDP one.
    explicit TcpScriptedServer(TcpScript script, const char* address = "127.0.0.1", uint16_t port = 0)
        : script_(script), stop_(eventfd(0, EFD_CLOEXEC)) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in a = LoopbackAddress(address, port);
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 4) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        socklen_t length = sizeof address_;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TcpScriptedServer() {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(stop_, &one, sizeof one);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
        close(stop_);
    }
    TcpScriptedServer(const TcpScriptedServer&) = delete;
    TcpScriptedServer& operator=(const TcpScriptedServer&) = delete;

    bool Ok() const { return fd_ >= 0; }
    sockaddr_in Address() const { return address_; }
    std::vector<std::vector<uint8_t>> Received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    int Connections() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return connections_;
    }
    // Waits (at most a few seconds) until `count` queries have come in whole.
    bool WaitForQueries(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return static_cast<int>(received_.size()) >= count; });
    }

private:
    // Waits for the descriptor or the stop signal; false on stop.
    bool WaitFor(int fd, short events) {
        pollfd fds[2] = {{fd, events, 0}, {stop_, POLLIN, 0}};
        while (poll(fds, 2, -1) < 0) {}
        return fds[1].revents == 0;
    }

    bool ReadExactly(int fd, uint8_t* out, size_t size) {
        size_t got = 0;
        while (got < size) {
            if (!WaitFor(fd, POLLIN)) return false;
            const ssize_t n = recv(fd, out + got, size - got, 0);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }

    static void SendAll(int fd, const std::vector<uint8_t>& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    void Serve() {
        if (script_.behaviour == TcpBehaviour::NeverAccept) {
            WaitFor(stop_, POLLIN);
            return;
        }
        while (WaitFor(fd_, POLLIN)) {
            const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++connections_;
            }
            ServeOne(c);
            close(c);
        }
    }

    void ServeOne(int c) {
        uint8_t prefix[2];
        if (!ReadExactly(c, prefix, 2)) return;
        std::vector<uint8_t> query(static_cast<size_t>(prefix[0] << 8 | prefix[1]));
        if (!ReadExactly(c, query.data(), query.size())) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(query);
            arrived_.notify_all();
        }
        std::vector<uint8_t> reply = MakeReply(query, script_.size, 0);
        if (script_.behaviour == TcpBehaviour::WrongId) reply[0] ^= 0xFF;
        std::vector<uint8_t> out;
        switch (script_.behaviour) {
            case TcpBehaviour::Reply:
            case TcpBehaviour::WrongId:
                out = {static_cast<uint8_t>(reply.size() >> 8), static_cast<uint8_t>(reply.size())};
                out.insert(out.end(), reply.begin(), reply.end());
                SendAll(c, out);
                break;
            case TcpBehaviour::ExtraBytes: {
                std::vector<uint8_t> longer = reply;
                longer.insert(longer.end(), 7, 0xEE);
                out = {static_cast<uint8_t>(longer.size() >> 8), static_cast<uint8_t>(longer.size())};
                out.insert(out.end(), longer.begin(), longer.end());
                SendAll(c, out);
                break;
            }
            case TcpBehaviour::Reset: {
                const linger hard{1, 0};  // closing with a zero linger time sends a reset
                setsockopt(c, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                break;
            }
            case TcpBehaviour::CloseBeforeLength:
                break;
            case TcpBehaviour::CloseAfterLength:
                SendAll(c, {static_cast<uint8_t>(reply.size() >> 8), static_cast<uint8_t>(reply.size())});
                break;
            case TcpBehaviour::ShortThenClose:
            case TcpBehaviour::ShortThenSilent:
                out = {0xFF, 0xFF};
                out.insert(out.end(), reply.begin(), reply.end());
                SendAll(c, out);
                if (script_.behaviour == TcpBehaviour::ShortThenSilent) WaitFor(stop_, POLLIN);
                break;
            case TcpBehaviour::ZeroLength:
                SendAll(c, {0, 0});
                break;
            case TcpBehaviour::NeverAccept:
                break;
        }
    }

    TcpScript script_;
    int stop_;
    int fd_ = -1;
    sockaddr_in address_{};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> received_;
    int connections_ = 0;
    std::condition_variable arrived_;
};

}  // namespace vexor::testing
