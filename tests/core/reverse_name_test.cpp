/*
 * Feeds address texts to ReverseLookupName and compares the result with the expected
 * reverse-lookup name, or expects no value where the table holds nullptr.
 */
#include <gtest/gtest.h>

#include "wire/reverse_name.h"

namespace vexor {
namespace {

TEST(ReverseLookupName, AddressesAndRefusals) {
    struct Case {
        const char* address;
        const char* name;  // nullptr: refused
    };
    const Case cases[] = {
        {"192.0.2.80", "80.2.0.192.in-addr.arpa."},
        {"0.0.0.0", "0.0.0.0.in-addr.arpa."},
        {"255.1.2.3", "3.2.1.255.in-addr.arpa."},
        {"2001:db8::80", "0.8.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa."},
        {"::1", "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.ip6.arpa."},
        {"::ffff:192.0.2.1", "1.0.2.0.0.0.0.c.f.f.f.f.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.ip6.arpa."},
        {"2001:DB8:ABCD::F", "f.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.d.c.b.a.8.b.d.0.1.0.0.2.ip6.arpa."},
        {"192.0.2", nullptr},
        {"192.0.2.256", nullptr},
        {"192.0.2.80.", nullptr},
        {"www.vexor.test", nullptr},
        {"2001:db8::80%lo", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const auto name = ReverseLookupName(c.address);
        if (c.name == nullptr) {
            EXPECT_FALSE(name.has_value());
        } else {
            // The assertion ends the test here, since the next line dereferences the optional.
            ASSERT_TRUE(name.has_value());
            EXPECT_EQ(*name, c.name);
        }
    }
}

}  // namespace
}  // namespace vexor
