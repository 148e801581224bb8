#pragma once
// A UDP "DNS server" run by the test itself, for what no real server does on demand: silence,
// a reply from another port or address first, replies of an exact size, a chosen response code.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace vexor::testing {

struct ServerScript {
    bool reply = true;             // false: read every query and never answer
    int replies = -1;              // answer only this many queries, then read without answering
    size_t size = 0;               // reply size in bytes; 0 = header and question only
    uint8_t rcode = 0;
    bool truncated = false;        // the reply has its TC flag set
    bool foreignPortFirst = false;     // first a reply from the same address, another port
    const char* foreignAddressFirst = nullptr;  // first a reply from this address, same port
    size_t foreignSize = 100;      // size of those foreign replies (response code 5)
    // Datagrams sent from the server's own address and port before the reply (made from the query).
    std::vector<std::vector<uint8_t>> (*sameSourceFirst)(const std::vector<uint8_t>& query) = nullptr;
};

inline sockaddr_in LoopbackAddress(const char* address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

// Builds a reply to `query`: its ID and question, QR set, the response code, and (for a given
// size) one NULL record whose data fills the reply up to exactly that many bytes.
inline std::vector<uint8_t> MakeReply(const std::vector<uint8_t>& query, size_t size, uint8_t rcode) {
    std::vector<uint8_t> r(query.begin(), query.end());
    if (r.size() < 12) r.resize(12, 0);
    r[2] = static_cast<uint8_t>(0x80 | (r[2] & 0x01));
    r[3] = static_cast<uint8_t>(0x80 | (rcode & 0x0F));
    const size_t fixed = r.size() + 12;  // name pointer, type, class, TTL, data length
    if (size >= fixed) {
        const size_t dataLength = size - fixed;
        const uint8_t rr[] = {0xC0, 0x0C, 0x00, 0x0A, 0x00, 0x01, 0, 0, 0, 60,
                              static_cast<uint8_t>(dataLength >> 8), static_cast<uint8_t>(dataLength)};
        r.insert(r.end(), rr, rr + sizeof rr);
        r.resize(size, 0xAB);
        r[7] = 1;  // ANCOUNT
    }
    return r;
}

class ScriptedServer {
public:
    explicit ScriptedServer(ServerScript script, const char* address = "127.0.0.1", uint16_t port = 0)
        : script_(script), stop_(eventfd(0, EFD_CLOEXEC)) {
        fd_ = Bind(address, port);
        socklen_t length = sizeof address_;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(stop_, &one, sizeof one);
        thread_.join();
        close(fd_);
        close(stop_);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    bool Ok() const { return fd_ >= 0; }
    sockaddr_in Address() const { return address_; }
    int Queries() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(received_.size());
    }
    // Waits (at most a few seconds) until `count` queries have come in.
    bool WaitForQueries(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return static_cast<int>(received_.size()) >= count; });
    }
    std::vector<std::vector<uint8_t>> Received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    static int Bind(const char* address, uint16_t port) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in a = LoopbackAddress(address, port);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    void SendFrom(const char* address, uint16_t port, const std::vector<uint8_t>& data, const sockaddr_in& to) {
        const int fd = Bind(address, port);
        if (fd < 0) return;
        sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        close(fd);
    }

    void Serve() {
        if (fd_ < 0) return;
        std::vector<uint8_t> buffer(65536);
        while (true) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents != 0) return;
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                       &fromLength);
            if (n < 0) continue;
            std::vector<uint8_t> query(buffer.begin(), buffer.begin() + n);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(query);
                arrived_.notify_all();
            }
            if (!script_.reply || (script_.replies >= 0 && answered_ >= script_.replies)) continue;
            ++answered_;
            char self[INET_ADDRSTRLEN] = "";
            inet_ntop(AF_INET, &address_.sin_addr, self, sizeof self);
            // The foreign replies say "refused" and have their own size, so taking one would show.
            const std::vector<uint8_t> foreign = MakeReply(query, script_.foreignSize, 5);
            if (script_.foreignPortFirst) SendFrom(self, 0, foreign, from);
            if (script_.foreignAddressFirst) SendFrom(script_.foreignAddressFirst, ntohs(address_.sin_port), foreign, from);
            if (script_.sameSourceFirst) {
                for (const std::vector<uint8_t>& d : script_.sameSourceFirst(query))
                    sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&from), fromLength);
            }
            std::vector<uint8_t> reply = MakeReply(query, script_.size, script_.rcode);
            if (script_.truncated) reply[2] |= 0x02;
            sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), fromLength);
        }
    }

    ServerScript script_;
    int stop_;
    int fd_ = -1;
    sockaddr_in address_{};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> received_;
    std::condition_variable arrived_;
    int answered_ = 0;  // the server thread's own
};

}  // namespace vexor::testing
