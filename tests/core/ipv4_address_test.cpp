/*
 * Checks how IPv4 text is judged and converted, how the result becomes a DNS socket address, and
 * where the profile file for a given program path goes. The validity and parsing tables share
 * several inputs, so the yes/no check and the conversion are held to the same rules. The last test
 * works on real folders under /tmp, because its answer depends on what can be written.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "text/text_encoding.h"
#include "servers/ipv4_address.h"
#include "servers/profile_path.h"

namespace vexor {
namespace {

TEST(IsValidIPv4, Table) {
    // Length counts as well as value: "1.2.3.0004" fails although its last part is 4, while three
    // digits with leading zeros pass.
    const std::pair<const char*, bool> cases[] = {
        {"1.2.3.4", true},           {"0.0.0.0", true},          {"255.255.255.255", true},
        {"001.002.003.004", true},   {"1.2.3", false},           {"100.100.100.1000", false},
        {"1.2.3.4.5", false},        {"256.1.1.1", false},       {"1.2.3.256", false},
        {"1234.1.1.1", false},       {"1.2.3.0004", false},      {"1.2.3.4 ", false},
        {" 1.2.3.4", false},         {"1..2.3.4", false},        {"+1.2.3.4", false},
        {"a.b.c.d", false},          {"1.2.3.4a", false},        {"", false},
        // The classic conversion reads a leading 0 as octal, where 8 and 9 are no digits.
        {"08.8.8.8", false},         {"1.2.3.09", false},        {"0.0.0.08", false},
        {"010.0.0.1", true},         {"00.0.0.0", true},         {"1.2.3.077", true},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(IsValidIPv4(Utf8ToUtf16(text)), valid);
    }
}

TEST(ParseIPv4, GivesWhatTheClassicConversionReadsOrNothing) {
    // A null second text means no address. Parts with a leading 0 are octal: "010" gives 8 and
    // "077" gives 7 * 8 + 7 = 63.
    const std::pair<const char*, const char*> cases[] = {
        {"192.168.0.1", "192.168.0.1"}, {"010.0.0.1", "8.0.0.1"},   {"1.2.3.077", "1.2.3.63"},
        {"001.002.003.004", "1.2.3.4"}, {"255.255.255.255", "255.255.255.255"},
        {"08.8.8.8", nullptr},          {"1.2.3.09", nullptr},      {"1.2.3", nullptr},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        const std::optional<in_addr> got = ParseIPv4(Utf8ToUtf16(text));
        ASSERT_EQ(got.has_value(), want != nullptr);
        if (want) {
            EXPECT_EQ(got->s_addr, inet_addr(want));
        }
    }
}

TEST(DnsServerAddress, FamilyPort53AndTheAddress) {
    const sockaddr_in a = DnsServerAddress(*ParseIPv4(u"192.0.2.1"));
    EXPECT_EQ(a.sin_family, AF_INET);
    // Reading the bytes in memory order proves network order on any host: 53 is 0x0035, so 00
    // comes first.
    const auto* port = reinterpret_cast<const unsigned char*>(&a.sin_port);
    EXPECT_EQ(port[0], 0x00);
    EXPECT_EQ(port[1], 0x35);
    EXPECT_EQ(a.sin_addr.s_addr, inet_addr("192.0.2.1"));
}

TEST(ProfilePathFor, CutAtTheFileNamesFirstDotOrAppend) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/tools/app.exe", "/opt/tools/app.ini"},
        {"/opt/tools/app.old.exe", "/opt/tools/app.ini"},
        {"/usr/bin/vexor", "/usr/bin/vexor.ini"},
        // Only the file name's dot counts, not a folder's.
        {"/srv/Net.Utils/bin/vexor", "/srv/Net.Utils/bin/vexor.ini"},
        {"/home/u/.local/bin/vexor", "/home/u/.local/bin/vexor.ini"},
        {"/opt/my.tools/bin/vexor.sh", "/opt/my.tools/bin/vexor.ini"},
    };
    for (const auto& [exe, ini] : cases) EXPECT_EQ(ProfilePathFor(exe), ini) << exe;
}

TEST(ResolveProfilePath, BesideTheProgramWhenWritableElseTheUserConfigFolder) {
    char tmpl[] = "/tmp/vexor-config-XXXXXX";
    const std::string tmp = mkdtemp(tmpl);
    // Static, so that the lambda can use it without a capture.
    static std::string xdg;
    xdg = tmp + "/xdg";
    auto env = [](const char* name) -> const char* { return std::string(name) == "XDG_CONFIG_HOME" ? xdg.c_str() : nullptr; };

    EXPECT_EQ(ResolveProfilePath(tmp + "/bin-vexor", env), tmp + "/bin-vexor.ini");
    // A folder that cannot be written to (here: one that does not exist, which fails even for root).
    EXPECT_EQ(ResolveProfilePath("/nonexistent-vexor-dir/bin/vexor", env), xdg + "/vexor/vexor.ini");
    // The test never creates the xdg folder, so this shows that the call itself made both levels.
    EXPECT_EQ(access((xdg + "/vexor").c_str(), W_OK), 0);
    std::system(("rm -rf '" + tmp + "'").c_str());
}

}  // namespace
}  // namespace vexor
