// The window's settings in the profile: what is written reads back, other sections keep their
// bytes, and the names asked are kept once each, the most recent first, twenty at most.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "servers/window_settings.h"

namespace vexor {
namespace {

// Gives each test its own new directory and profile path. The file does not exist until Write or
// the profile creates it, and the directory goes with the test.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char tmpl[] = "/tmp/vexor-settings-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/vexor.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // profile reads it. Binary mode here and in Read keeps CR LF as written.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_, path_;
};

TEST_F(SettingsFile, RoundTripKeepsOtherSections) {
    Write("; mine\r\n[CUSTOM SERVERS]\r\nCount=0\r\n");
    IniProfile profile(path_);
    EXPECT_FALSE(ReadWindowSettings(profile).has_value());  // a first start
    WindowSettings s;
    s.tickedTypes = {15, 44};
    s.recursion = false;
    s.onePerType = false;
    s.tcpRetry = false;
    s.edns = true;
    s.clearOutput = true;
    s.compare = true;
    s.repeat = 25;
    s.timeoutSeconds = 7;
    // The comma, '=' and '?' in the URL would split the value if servers were stored as a plain
    // comma-separated list.
    s.untickedServers = {"192.0.2.1", "https://dns.example:8443/q?x=1,2"};
    s.names = {u"b\u00fccher.example", u"www.vexor.test"};
    s.trace = true;
    s.rootHints = u"/tmp/lab hints/root.hints";
    s.validate = true;
    s.trustAnchor = u"/tmp/lab anchors/root.key";
    ASSERT_TRUE(WriteWindowSettings(profile, s));
    // rfind with position 0 tests for a prefix: the old bytes come first, untouched, and the new
    // section follows with Types as its first key.
    EXPECT_EQ(Read().rfind("; mine\r\n[CUSTOM SERVERS]\r\nCount=0\r\n[SETTINGS]\r\nTypes=15,44\r\n", 0), 0u);

    const std::optional<WindowSettings> back = ReadWindowSettings(profile);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->tickedTypes, s.tickedTypes);
    EXPECT_FALSE(back->recursion);
    EXPECT_FALSE(back->onePerType);
    EXPECT_FALSE(back->tcpRetry);
    EXPECT_TRUE(back->edns);
    EXPECT_TRUE(back->clearOutput);
    EXPECT_TRUE(back->compare);
    EXPECT_EQ(back->repeat, 25);
    EXPECT_EQ(back->timeoutSeconds, 7);
    EXPECT_EQ(back->untickedServers, s.untickedServers);
    EXPECT_EQ(back->names, s.names);
    EXPECT_TRUE(back->trace);
    EXPECT_EQ(back->rootHints, s.rootHints);
    EXPECT_TRUE(back->validate);
    EXPECT_EQ(back->trustAnchor, s.trustAnchor);

    // Fewer names later: no older name comes back.
    s.names = {u"only.vexor.test"};
    // Going from two names to one shows that the second name's old entry does not survive the
    // rewrite.
    ASSERT_TRUE(WriteWindowSettings(profile, s));
    EXPECT_EQ(ReadWindowSettings(profile)->names, s.names);
}

TEST_F(SettingsFile, ValuesThatCannotBeReadKeepTheirDefaults) {
    // The section and keys are in lower case here, unlike what is written, and still match. Of the
    // types, x, 70000 (over 16 bits) and -3 are dropped one by one while 1 and 28 stay. Numbers
    // that are too large are brought to the limit: 300 becomes 99 and 500 becomes 100.
    Write("[settings]\ntypes=1,x,70000,-3,28\ntimeout=300\nrecursion=maybe\nrepeat=500\n");
    const std::optional<WindowSettings> s = ReadWindowSettings(IniProfile(path_));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->tickedTypes, (std::vector<uint16_t>{1, 28}));
    EXPECT_EQ(s->timeoutSeconds, 99);
    EXPECT_FALSE(s->recursion);  // not a number: 0, as every profile number reads
    // tcpRetry and compare have no line in the file, so these are the defaults.
    EXPECT_TRUE(s->tcpRetry);
    EXPECT_EQ(s->repeat, 100);
    EXPECT_FALSE(s->compare);
}

TEST(RememberName, LatestFirstOnceEachTwentyAtMost) {
    std::vector<std::u16string> names;
    RememberName(names, u"a.test");
    RememberName(names, u"b.test");
    // Names are compared without regard to case; the latest spelling replaces the old one and
    // moves to the front.
    RememberName(names, u"A.TEST");
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A.TEST", u"b.test"}));
    // An empty name is ignored and does not take a place.
    RememberName(names, u"");
    EXPECT_EQ(names.size(), 2u);
    // The loop gives 26 different names, na to nz, then na to nd again. The last, i = 29, has 29 %
    // 26 = 3 and so is nd.test, which must come first even though it was already asked.
    for (int i = 0; i < 30; ++i) RememberName(names, u"n" + std::u16string(1, char16_t(u'a' + i % 26)) + u".test");
    ASSERT_EQ(names.size(), kRememberedNames);
    EXPECT_EQ(names.front(), u"nd.test");
}

}  // namespace
}  // namespace vexor
