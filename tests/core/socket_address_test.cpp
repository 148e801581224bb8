// Server addresses as typed: either family, an IPv6 zone, nothing looked up.
#include <gtest/gtest.h>
#include <net/if.h>

#include "net/socket_address.h"

namespace vexor {
namespace {

TEST(ParseServerAddress, BothFamiliesAndZones) {
    struct Case {
        const char* typed;
        int family;         // 0: refused
        const char* shown;  // the text the rows show
    };
    const Case cases[] = {
        {"192.0.2.1", AF_INET, "192.0.2.1"},
        {"::1", AF_INET6, "::1"},
        {"2001:DB8:0:0:0:0:0:53", AF_INET6, "2001:db8::53"},  // shown in its RFC 5952 form
        {"2001:db8::192.0.2.1", AF_INET6, "2001:db8::c000:201"},
        {"::ffff:192.0.2.1", AF_INET6, "::ffff:192.0.2.1"},
        {"fe80::1%lo", AF_INET6, "fe80::1%lo"},
        {"fe80::1%1", AF_INET6, "fe80::1%lo"},  // a number names the interface too
        {"fe80::1%", 0, nullptr},
        {"fe80::1%no-such-interface", 0, nullptr},
        {"192.0.2.1%lo", 0, nullptr},
        {"2001:db8::53::1", 0, nullptr},
        {"2001:db8:::53", 0, nullptr},
        {"[::1]", 0, nullptr},
        {"192.0.2", 0, nullptr},
        {"localhost", 0, nullptr},  // never looked up
        {"", 0, nullptr},
    };
    // The row "fe80::1%1" expects %lo, which is right only where the loopback interface has index
    // 1.
    const unsigned loopback = if_nametoindex("lo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto a = ParseServerAddress(c.typed, 5300);
        if (c.family == 0) {
            EXPECT_FALSE(a.has_value());
            // A refused input has no family, port or text to compare.
            continue;
        }
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->Family(), c.family);
        EXPECT_EQ(SocketPort(*a), 5300);
        // On a machine where lo has another index, the text check is left out for the "%1" input
        // alone.
        if (loopback == 1 || std::string(c.typed).find("%1") == std::string::npos) {
            EXPECT_EQ(ServerAddressText(*a), c.shown);
        }
    }
}

TEST(SameSocketAddress, FamilyAddressPortAndScope) {
    const SocketAddress a = *ParseServerAddress("::1", 53);
    // The comparison goes by the address, not the typed text, so two spellings of ::1 are equal.
    EXPECT_TRUE(SameSocketAddress(a, *ParseServerAddress("0:0::1", 53)));
    EXPECT_FALSE(SameSocketAddress(a, *ParseServerAddress("::1", 54)));
    EXPECT_FALSE(SameSocketAddress(a, *ParseServerAddress("::2", 53)));
    EXPECT_FALSE(SameSocketAddress(a, *ParseServerAddress("127.0.0.1", 53)));
    // The same link-local address without a zone is a different server, because the scope takes
    // part in the comparison.
    EXPECT_FALSE(SameSocketAddress(*ParseServerAddress("fe80::1%lo", 53), *ParseServerAddress("fe80::1", 53)));
    EXPECT_TRUE(SameSocketAddress(*ParseServerAddress("192.0.2.1", 53), *ParseServerAddress("192.0.2.1", 53)));
}

}  // namespace
}  // namespace vexor
