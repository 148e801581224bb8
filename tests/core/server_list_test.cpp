/*
 * Drives ServerList through loading, editing and saving, mostly against a real INI file in a
 * temporary directory, and compares the displayed rows or the exact bytes of the file. LoadServers
 * puts the adapters' addresses first and the profile's servers after them; SaveServers writes back
 * the rows that did not come from an adapter. Deleting and moving act on the selected row, so
 * Select has to come before them. The last test works on the list alone and checks that ticks,
 * selection and indexes follow the rows.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "text/text_encoding.h"
#include "servers/ini_profile.h"
#include "servers/ipv4_address.h"
#include "servers/server_address.h"
#include "servers/server_form.h"
#include "servers/server_list.h"

namespace vexor {
namespace {

// Each test gets a directory of its own. path_ names a file that does not exist until Write or a
// save creates it, which some tests rely on.
class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so this must be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/vexor-profile-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/vexor.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    // Binary mode keeps \r\n as written. The temporary stream is closed at the end of the
    // statement, so the text is in the file before anything reads it.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Addresses(const ServerList& list) const {
        std::vector<std::string> out;
        for (int i = 0; i < list.Count(); ++i) out.push_back(Utf16ToUtf8(list.DisplayText(i, 0)));
        return out;
    }
    // A list address of either family, port 53.
    static SocketAddress Addr(const char* text) { return *ParseListServerAddress(Utf8ToUtf16(text)); }
    std::string dir_, path_;
};

using Strings = std::vector<std::string>;

TEST_F(ProfileFile, LoadSkipsInvalidAndMissingKeysAndHonoursCount) {
    struct Case { std::string file; Strings want; };
    // Count limits which ServerN keys are read: missing, zero or negative means none, and a huge
    // one must not make the load run two billion steps. Numbers are not renumbered on reading, so
    // an invalid Server1 leaves just Server0 and Server2. Section and key names match in any case,
    // but Server01 is not Server1.
    const Case cases[] = {
        {"[CUSTOM SERVERS]\nCount=3\nServer0=192.0.2.1\nServer1=1.2.3\nServer2=192.0.2.3\n", {"192.0.2.1", "192.0.2.3"}},
        {"[custom servers]\r\ncount=2\r\nSERVER1=192.0.2.9\r\n", {"192.0.2.9"}},
        {"[CUSTOM SERVERS]\nCount=0\nServer0=192.0.2.1\n", {}},
        {"[CUSTOM SERVERS]\nCount=-4\nServer0=192.0.2.1\n", {}},
        {"[CUSTOM SERVERS]\nServer0=192.0.2.1\n", {}},
        {"[CUSTOM SERVERS]\nCount=2000000000\nServer0=192.0.2.1\nServer01=192.0.2.2\n", {"192.0.2.1"}},
        {"[OTHER]\nCount=1\nServer0=192.0.2.1\n", {}},
        {"\x01\xff garbage [ ] = =\n[CUSTOM SERVERS\nCount=1\n", {}},
        // IPv6 servers in any text form, shown in their shortest one; a zone names an interface.
        {"[CUSTOM SERVERS]\nCount=6\nServer0=2001:DB8:0:0:0:0:0:53\nServer1=fe80::1%lo\nServer2=::1\n"
         "Server3=::ffff:192.0.2.1\nServer4=2001:db8::1:0:0:1\nServer5=192.0.2.5\n",
         {"2001:db8::53", "fe80::1%lo", "::1", "::ffff:192.0.2.1", "2001:db8::1:0:0:1", "192.0.2.5"}},
        {"[CUSTOM SERVERS]\nCount=7\nServer0=fe80::1%nosuch0\nServer1=2001:db8::53%\nServer2=[::1]\n"
         "Server3=2001:db8::g\nServer4=1:2:3:4:5:6:7:8:9\nServer5=::1%lo%lo\nServer6=2001:db8::7\n",
         {"2001:db8::7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file);
        ServerList list;
        list.LoadServers({Addr("10.9.8.7")}, IniProfile(path_));
        Strings want{"10.9.8.7"};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(Addresses(list), want);
        // Rows are ticked after a load, whether they came from the adapter or the profile.
        for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(list.Row(i).checked);
        EXPECT_EQ(list.Row(0).entry->fromAdapter, 1);
    }
}

TEST_F(ProfileFile, SaveDeleteRefreshKeepsOldKeysAndOtherSections) {
    Write("; mine\r\n[Window]\r\nX=5\r\n[CUSTOM SERVERS]\r\nColour=red\r\n");
    IniProfile profile(path_);
    ServerList list;
    list.LoadServers({Addr("10.0.0.1")}, profile);
    for (const char* a : {"192.0.2.1", "192.0.2.2", "192.0.2.3"})
        list.SetChecked(list.AddServer(Addr(a), 0), true);
    ASSERT_TRUE(list.SaveServers(profile));
    list.Select(2);  // 192.0.2.2
    ASSERT_TRUE(list.DeleteSelected());
    // Deleting clears the selection, so the second call finds nothing to delete and returns false.
    EXPECT_EQ(list.Selected(), -1);
    EXPECT_FALSE(list.DeleteSelected());
    ASSERT_TRUE(list.SaveServers(profile));
    list.LoadServers({Addr("10.0.0.1")}, profile);

    EXPECT_EQ(Addresses(list), (Strings{"10.0.0.1", "192.0.2.1", "192.0.2.3"}));
    EXPECT_EQ(Read(),
              "; mine\r\n[Window]\r\nX=5\r\n[CUSTOM SERVERS]\r\nColour=red\r\nServer0=192.0.2.1\r\n"
              "Server1=192.0.2.3\r\nCount=2\r\n");
}

TEST_F(ProfileFile, InterleavedAndUncheckedCustomRowsAreSavedInListOrder) {
    IniProfile profile(path_);  // no file yet: the first write creates it
    ServerList list;
    list.LoadServers({Addr("10.0.0.1"), Addr("10.0.0.2")}, profile);
    list.AddServer(Addr("192.0.2.7"), 0);  // left unticked
    list.Select(2);
    // The selection moves with the row, so two calls take it from 2 to 1 to 0 without a new
    // Select.
    ASSERT_TRUE(list.MoveServerUp());
    ASSERT_TRUE(list.MoveServerUp());
    EXPECT_EQ(Addresses(list), (Strings{"192.0.2.7", "10.0.0.1", "10.0.0.2"}));
    list.AddServer(Addr("192.0.2.8"), 0);
    ASSERT_TRUE(list.SaveServers(profile));
    list.LoadServers({Addr("10.0.0.1"), Addr("10.0.0.2")}, profile);
    // The place above the adapters' rows is not stored: they come first again, and the profile's
    // servers follow in their own order.
    EXPECT_EQ(Addresses(list), (Strings{"10.0.0.1", "10.0.0.2", "192.0.2.7", "192.0.2.8"}));
    for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(list.Row(i).checked);
}

// IPv6 rows are kept in the same keys as their shortest text with the zone, and come back as they were.
TEST_F(ProfileFile, IPv6RowsRoundTripThroughTheProfile) {
    IniProfile profile(path_);
    ServerList list;
    list.LoadServers({Addr("10.0.0.1"), Addr("2001:db8::1")}, profile);
    for (const char* a : {"2001:0DB8:0000:0000:0000:0000:0000:0053", "192.0.2.1", "fe80::0:1%lo", "::1"})
        list.AddServer(Addr(a), 0);
    ASSERT_TRUE(list.SaveServers(profile));
    EXPECT_EQ(Read(), "[CUSTOM SERVERS]\nServer0=2001:db8::53\nServer1=192.0.2.1\nServer2=fe80::1%lo\nServer3=::1\n"
                      "Count=4\n");
    // Taken before the reload replaces the rows, to compare the addresses themselves and not just
    // their text.
    const std::vector<ServerForm> saved = list.CustomServers();
    list.LoadServers({Addr("10.0.0.1"), Addr("2001:db8::1")}, profile);
    EXPECT_EQ(Addresses(list), (Strings{"10.0.0.1", "2001:db8::1", "2001:db8::53", "192.0.2.1", "fe80::1%lo", "::1"}));
    const std::vector<ServerForm> loaded = list.CustomServers();
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(SameSocketAddress(*loaded[i].address, *saved[i].address)) << i;
    EXPECT_EQ(list.Row(1).entry->fromAdapter, 1);
}

// Encrypted servers go in keys of their own with their place in the list, so that a program that
// reads and rewrites only Server0.. and Count (as the version before them does) loses none of them.
TEST_F(ProfileFile, EncryptedServersKeepTheirPlaceAndSurviveAPlainOnlyRewrite) {
    Write("[Other]\nKeep=1\n");
    IniProfile profile(path_);
    ServerList list;
    for (const char* text : {"192.0.2.1", "tls://127.0.0.17", "192.0.2.3", "HTTPS://Dns.Example:8443/q?x=1"})
        list.AddServer(*ParseServerForm(std::string_view(text), PlainAddressRules::Classic).form, 0);
    EXPECT_EQ(Utf16ToUtf8(list.DisplayText(3, 1)), "dns.example");  // a host name needs no lookup
    ASSERT_TRUE(list.SaveServers(profile));
    // The plain servers are numbered without gaps, as if the encrypted ones were not there.
    // EncryptedServerRowN holds the place among all saved servers, here 1 and 3.
    EXPECT_EQ(Read(),
              "[Other]\nKeep=1\n[CUSTOM SERVERS]\nServer0=192.0.2.1\nServer1=192.0.2.3\nCount=2\n"
              "EncryptedServer0=tls://127.0.0.17\nEncryptedServerRow0=1\n"
              "EncryptedServer1=https://dns.example:8443/q?x=1\nEncryptedServerRow1=3\nEncryptedCount=2\n");
    const Strings all{"10.0.0.1", "192.0.2.1", "tls://127.0.0.17", "192.0.2.3", "https://dns.example:8443/q?x=1"};
    // The stored places do not count adapter rows: with one in front, the server of row 1 appears
    // at index 2.
    list.LoadServers({Addr("10.0.0.1")}, profile);
    EXPECT_EQ(Addresses(list), all);

    // A plain-only program deletes its first server and adds one: its two keys change, ours stay.
    ASSERT_TRUE(profile.WriteSection(kCustomServersSection,
                                     {{u"Server0", u"192.0.2.3"}, {u"Server1", u"192.0.2.9"}, {u"Count", u"2"}}));
    list.LoadServers({}, profile);
    EXPECT_EQ(Addresses(list), (Strings{"192.0.2.3", "tls://127.0.0.17", "192.0.2.9", "https://dns.example:8443/q?x=1"}));

    // Deleting every encrypted server takes them out for good.
    list.Select(3);
    ASSERT_TRUE(list.DeleteSelected());
    list.Select(1);
    ASSERT_TRUE(list.DeleteSelected());
    ASSERT_TRUE(list.SaveServers(profile));
    list.LoadServers({}, profile);
    EXPECT_EQ(Addresses(list), (Strings{"192.0.2.3", "192.0.2.9"}));
}

// Another copy of the program or an editor changed the profile while the list was open: what it
// added is kept after the list's own, what the list deleted stays deleted, and the keys are
// numbered from 0 with none of the program's left over.
TEST_F(ProfileFile, ASaveMergesWhatWasAddedOutside) {
    Write("[CUSTOM SERVERS]\nServer0=192.0.2.1\nServer1=192.0.2.2\nCount=2\nNote=mine\n");
    IniProfile profile(path_);
    ServerList list;
    list.LoadServers({}, profile);
    list.Select(1);
    ASSERT_TRUE(list.DeleteSelected());  // 192.0.2.2
    list.AddServer(Addr("192.0.2.3"), 0);
    // Meanwhile, out there: one more server, one the list has too, an encrypted one, stale keys.
    Write("[CUSTOM SERVERS]\nServer0=192.0.2.1\nServer1=192.0.2.2\nServer2=192.0.2.9\nServer3=192.0.2.3\n"
          "Count=4\nNote=mine\nServer7=192.0.2.7\nEncryptedServer0=tls://127.0.0.17\nEncryptedServerRow0=0\n"
          "EncryptedCount=1\nEncryptedServer5=tls://127.0.0.5\n");
    ASSERT_TRUE(list.SaveServers(profile));
    EXPECT_EQ(Read(), "[CUSTOM SERVERS]\nServer0=192.0.2.1\nServer1=192.0.2.3\nServer2=192.0.2.9\nCount=3\nNote=mine\n"
                      "EncryptedServer0=tls://127.0.0.17\nEncryptedServerRow0=2\nEncryptedCount=1\n");
    std::vector<std::string> written;
    for (const ServerForm& form : list.ProfileServers()) written.push_back(FormatServerForm(form));
    EXPECT_EQ(written, (Strings{"192.0.2.1", "192.0.2.3", "tls://127.0.0.17", "192.0.2.9"}));

    // Saved again with nothing new out there: the same bytes.
    const std::string once = Read();
    ASSERT_TRUE(list.SaveServers(profile));
    EXPECT_EQ(Read(), once);
}

TEST_F(ProfileFile, EncryptedKeysOutOfRangeOrInvalidAreSkipped) {
    // A URL is accepted under a plain ServerN key too. Row 99 is past the end, so that server goes
    // last. The ftp and a..b entries are skipped, and EncryptedServer3 is outside
    // EncryptedCount=3.
    Write("[CUSTOM SERVERS]\nCount=1\nServer0=tls://127.0.0.17:8853\nEncryptedCount=3\n"
          "EncryptedServer0=https://[::1]/dns-query\nEncryptedServerRow0=99\nEncryptedServer1=ftp://x\n"
          "EncryptedServer2=tls://a..b\nEncryptedServer3=tls://127.0.0.3\n");
    ServerList list;
    list.LoadServers({}, IniProfile(path_));
    EXPECT_EQ(Addresses(list), (Strings{"tls://127.0.0.17:8853", "https://[::1]/dns-query"}));
}

TEST_F(ProfileFile, ReadOnlyProfileLosesNothing) {
    const std::string original = "[CUSTOM SERVERS]\nCount=1\nServer0=192.0.2.1\n";
    Write(original);
    // No write bit for anyone: never replaced, not even by root.
    ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
    IniProfile profile(path_);
    EXPECT_FALSE(profile.Writable());
    ServerList list;
    list.AddServer(Addr("192.0.2.5"), 0);
    EXPECT_FALSE(list.SaveServers(profile));
    EXPECT_EQ(Read(), original);
}

TEST_F(ProfileFile, LeadingZeroAddressesTheConversionCannotReadAreSkipped) {
    // A leading zero means octal here: 010 reads as 8, while 08 and 09 hold no octal number and
    // their rows are skipped.
    Write("[CUSTOM SERVERS]\nCount=4\nServer0=08.8.8.8\nServer1=010.0.0.1\nServer2=1.2.3.09\nServer3=192.0.2.4\n");
    ServerList list;
    list.LoadServers({}, IniProfile(path_));
    EXPECT_EQ(Addresses(list), (Strings{"8.0.0.1", "192.0.2.4"}));
}

TEST(ServerListMoves, ChecksTravelWithServersAndButtonsFollowSelection) {
    ServerList list;
    for (const char* a : {"192.0.2.1", "192.0.2.2", "192.0.2.3"}) {
        in_addr addr{};
        inet_pton(AF_INET, a, &addr);
        list.AddServer(DnsServerAddress(addr), 0);
    }
    list.SetChecked(0, true);
    struct B { bool del, up, down; };
    // The button states depend on the selection and its place, so they are asked for anew at each
    // call.
    auto buttons = [&] { const auto b = list.UpdateServerButtons(); return B{b.deleteEnabled, b.upEnabled, b.downEnabled}; };
    EXPECT_FALSE(buttons().del);
    list.Select(0);
    EXPECT_TRUE(buttons().del);
    EXPECT_FALSE(buttons().up);
    EXPECT_TRUE(buttons().down);
    // The top row has nowhere to go: the call returns false and the order stays.
    EXPECT_FALSE(list.MoveServerUp());
    EXPECT_TRUE(list.MoveServerDown());
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_FALSE(list.SelectedFocused());
    EXPECT_EQ(Utf16ToUtf8(list.DisplayText(1, 0)), "192.0.2.1");
    EXPECT_TRUE(list.Row(1).checked);
    // A name found for an entry lands on the row that holds it now.
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.IndexOf(list.Row(i).entry.get()), i);
    EXPECT_FALSE(list.Row(0).checked);
    list.Select(2);
    EXPECT_FALSE(buttons().down);
    EXPECT_FALSE(list.MoveServerDown());
    EXPECT_EQ(Utf16ToUtf8(list.DisplayText(2, 1)), "Unknow");
    list.Select(0);
    // Holding the entry keeps its memory in use after the delete, so no other entry can take the
    // same address and the -1 below means it was really removed.
    const std::shared_ptr<ServerEntry> gone = list.Row(0).entry;
    ASSERT_TRUE(list.DeleteSelected());
    EXPECT_EQ(list.IndexOf(gone.get()), -1);
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.IndexOf(list.Row(i).entry.get()), i);
}

}  // namespace
}  // namespace vexor
