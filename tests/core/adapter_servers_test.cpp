#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "servers/adapter_servers.h"

namespace vexor {
namespace {

class TempFile {
public:
    explicit TempFile(const std::string& content) {
        char name[] = "/tmp/vexor-resolv-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        close(fd);
        std::ofstream(path_) << content;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::vector<std::string> Texts(const std::vector<SocketAddress>& addresses) {
    std::vector<std::string> out;
    for (const SocketAddress& a : addresses) out.push_back(ServerAddressText(a));
    return out;
}

using List = std::vector<std::string>;

TEST(AdapterServers, NameserverLinesInOrder) {
    struct Case { const char* resolv; const char* stub; List want; };
    const Case cases[] = {
        {"# generated\nsearch example.org\nnameserver 192.0.2.2\nnameserver\t192.0.2.1\noptions edns0\n", "",
         {"192.0.2.2", "192.0.2.1"}},
        // Malformed lines are left out; an IPv6 server is kept in its place.
        {"nameserver 2001:db8::1\nnameserver 192.0.2.9\nnameserver\nnameserver 300.1.1.1\n#nameserver 192.0.2.7\n", "",
         {"2001:db8::1", "192.0.2.9"}},
        // The local stub alone: the servers behind it.
        {"nameserver 127.0.0.53\noptions edns0 trust-ad\n", "nameserver 198.51.100.1\nnameserver 198.51.100.2\n",
         {"198.51.100.1", "198.51.100.2"}},
        // ... unless there are none.
        {"nameserver 127.0.0.53\n", "# nothing\n", {"127.0.0.53"}},
        // The stub among others is kept as it is.
        {"nameserver 127.0.0.53\nnameserver 192.0.2.3\n", "nameserver 198.51.100.1\n", {"127.0.0.53", "192.0.2.3"}},
        {"", "nameserver 198.51.100.1\n", {}},
    };
    for (const Case& c : cases) {
        TempFile resolv(c.resolv), stub(c.stub);
        EXPECT_EQ(Texts(ReadAdapterServerAddresses(resolv.path(), stub.path())), c.want) << c.resolv;
    }
}

// Both families, in order; an IPv6 server keeps its zone. The stub rule is the same.
TEST(AdapterServers, AddressesOfBothFamilies) {
    struct Case { const char* resolv; const char* stub; List want; };
    const Case cases[] = {
        {"nameserver 2001:db8::1\nnameserver 192.0.2.9\nnameserver fe80::1%lo\nnameserver fe80::2%nosuch\n"
         "nameserver [::1]\nnameserver 300.1.1.1\n", "",
         {"2001:db8::1", "192.0.2.9", "fe80::1%lo"}},
        {"nameserver 127.0.0.53\n", "nameserver 2001:db8::53\nnameserver 198.51.100.1\n",
         {"2001:db8::53", "198.51.100.1"}},
    };
    for (const Case& c : cases) {
        TempFile resolv(c.resolv), stub(c.stub);
        List got;
        for (const SocketAddress& a : ReadAdapterServerAddresses(resolv.path(), stub.path())) {
            EXPECT_EQ(SocketPort(a), 53);
            got.push_back(ServerAddressText(a));
        }
        EXPECT_EQ(got, c.want) << c.resolv;
    }
}

TEST(AdapterServers, MissingFilesGiveNone) {
    EXPECT_TRUE(ReadAdapterServerAddresses("/nonexistent/resolv.conf", "/nonexistent/stub").empty());
    TempFile resolv("nameserver 127.0.0.53\n");
    EXPECT_EQ(Texts(ReadAdapterServerAddresses(resolv.path(), "/nonexistent/stub")), List{"127.0.0.53"});
}

}  // namespace
}  // namespace vexor
