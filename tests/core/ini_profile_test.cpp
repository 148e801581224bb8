// The profile file: one section rewritten with every other byte kept, files read whole or not
// written, the safe replacement (exclusive scratch file, permissions, links, read-only files).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "text/text_encoding.h"
#include "servers/ini_profile.h"
#include "servers/profile_file.h"
#include "servers/profile_path.h"

namespace vexor {
namespace {

using namespace std::string_literals;

// The texts are std::string, not const char*, because one case holds a NUL byte: with the s suffix
// on its literals the bytes after the NUL still count.
struct RewriteCase {
    const char* what;
    std::string in;
    ProfileKeys values;
    std::string out;
};

// The order shows where keys go: present ones are changed where they stand, missing ones are added
// in this order. A section with Count=1 and Server0 therefore becomes Count, Server0, Server1.
const ProfileKeys kTwoServers = {{u"Server0", u"192.0.2.1"}, {u"Server1", u"192.0.2.2"}, {u"Count", u"2"}};

TEST(RewriteIniSection, OnlyTheSectionChangesEveryOtherByteStays) {
    // Missing keys go below the section's last key, ahead of a blank line that follows it, or
    // right below the header when the section has no keys. In the repeated section Server0 exists
    // only in the second part and is changed there, at its first occurrence, while the missing
    // Server1 joins Count in the first part.
    const RewriteCase cases[] = {
        {"no file yet", "", kTwoServers, "[CUSTOM SERVERS]\nServer0=192.0.2.1\nServer1=192.0.2.2\nCount=2\n"},
        {"one CRLF line leaves the bare LFs alone",
         "; notes\n[Window]\r\nX=5\n[CUSTOM SERVERS]\nCount=1\nServer0=198.51.100.1\n\n[Later]\nY=6\n", kTwoServers,
         "; notes\n[Window]\r\nX=5\n[CUSTOM SERVERS]\nCount=2\nServer0=192.0.2.1\nServer1=192.0.2.2\n\n[Later]\nY=6\n"},
        {"new keys take the line end of the section's last key",
         "[CUSTOM SERVERS]\r\nServer0=198.51.100.1\r\n[Other]\nZ=1\n", kTwoServers,
         "[CUSTOM SERVERS]\r\nServer0=192.0.2.1\r\nServer1=192.0.2.2\r\nCount=2\r\n[Other]\nZ=1\n"},
        {"comments, foreign keys and stale keys of the section stay",
         "[custom servers]\n; mine\nColour=red\nSERVER0 = 198.51.100.1\nServer7=198.51.100.7\n", kTwoServers,
         "[custom servers]\n; mine\nColour=red\nServer0=192.0.2.1\nServer7=198.51.100.7\nServer1=192.0.2.2\nCount=2\n"},
        {"last line without a line end", "[Other]\r\nZ=1", {{u"Count", u"0"}},
         "[Other]\r\nZ=1\r\n[CUSTOM SERVERS]\r\nCount=0\r\n"},
        {"section at the end without a line end", "[CUSTOM SERVERS]\nCount=5", kTwoServers,
         "[CUSTOM SERVERS]\nCount=2\nServer0=192.0.2.1\nServer1=192.0.2.2\n"},
        {"bytes that are no text, a byte-order mark and a NUL stay",
         "\xEF\xBB\xBF[CUSTOM SERVERS]\n\xFF\xFE junk\n[Bin]\nk=\x01\x00\x80\n"s, {{u"Count", u"0"}},
         "\xEF\xBB\xBF[CUSTOM SERVERS]\nCount=0\n\xFF\xFE junk\n[Bin]\nk=\x01\x00\x80\n"s},
        {"a repeated section: the key is set where reading finds it",
         "[CUSTOM SERVERS]\nCount=1\n[X]\n[CUSTOM SERVERS]\nServer0=198.51.100.1\nServer0=198.51.100.9\n", kTwoServers,
         "[CUSTOM SERVERS]\nCount=2\nServer1=192.0.2.2\n[X]\n[CUSTOM SERVERS]\nServer0=192.0.2.1\nServer0=198.51.100.9\n"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        ASSERT_TRUE(RewriteIniSection(c.in, u"CUSTOM SERVERS", c.values, out));
        EXPECT_EQ(out, c.out);
        // What was written reads back.
        const ProfileKeys back = ReadIniSection(out, u"custom servers");
        for (const auto& [key, value] : c.values) {
            bool found = false;
            for (const auto& kv : back)
                if (ProfileNamesMatch(kv.first, key)) found = kv.second == value;
            EXPECT_TRUE(found) << Utf16ToUtf8(key);
        }
    }
}

TEST(RewriteIniSection, RefusesWhatWouldNotBeOneLineOrReadBack) {
    // A line break in a value would start a line of its own, here a new section [Evil]. Key a=b
    // with value 1 would give a=b=1, which no longer shows where the key ends, and a bracket in a
    // section name would close the header early. Spaces beside a key do not count in reading, so "
    // Count" could not come back as written.
    const std::pair<std::u16string, ProfileKeys> cases[] = {
        {u"CUSTOM SERVERS", {{u"Server0", u"1.2.3.4\n[Evil]"}}},
        {u"CUSTOM SERVERS", {{u"Ser\rver0", u"1"}}},
        {u"CUSTOM SERVERS", {{u"a=b", u"1"}}},
        {u"CUSTOM SERVERS", {{u" Count", u"1"}}},
        {u"CUSTOM SERVERS", {{u"", u"1"}}},
        {u"WIN]DOW", {{u"Width", u"1"}}},
        {u"WINDOW\n", {{u"Width", u"1"}}},
    };
    for (const auto& [section, values] : cases) {
        SCOPED_TRACE(Utf16ToUtf8(section) + " " + Utf16ToUtf8(values[0].first));
        std::string out = "untouched";
        EXPECT_FALSE(RewriteIniSection("[A]\nb=c\n", section, values, out));
    }
}

// A folder of the test's own with the profile in it.
class ProfileOnDisk : public ::testing::Test {
protected:
    // mkdtemp fills in the X characters in place, so the template must be a writable array. Only
    // the folder is made: each test starts without a profile.
    void SetUp() override {
        char tmpl[] = "/tmp/vexor-ini-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/vexor.ini";
    }
    // Removing entries needs write permission on the folder, so that is restored first. gtest also
    // calls this after a skipped SetUp, when dir_ is empty and there is nothing to remove.
    void TearDown() override {
        chmod(dir_.c_str(), 0700);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    // Replaces what the file held. The temporary stream is closed at the end of the statement, so
    // the text is in the file when the next call reads it.
    static void WriteAt(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that is missing or cannot be opened gives an empty string, the same as an empty file.
    static std::string ReadAt(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::set<std::string> Names() const {
        std::set<std::string> out;
        DIR* d = opendir(dir_.c_str());
        // A folder that cannot be opened gives an empty set, since the loop then gets a null entry
        // at once.
        while (dirent* e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.insert(e->d_name);
        if (d) closedir(d);
        return out;
    }
    std::string dir_, path_;
};

TEST_F(ProfileOnDisk, AProfileLargerThanAnyBufferIsKeptWhole) {
    std::string big = "[CUSTOM SERVERS]\nCount=0\n[Notes]\n";
    // Each line is 5 + 65536 + 1 = 65542 bytes, so the loop below adds 272 of them to pass 17 MiB.
    // The [Tail] section then lies beyond the point where a shortened read would end.
    const std::string line = "Note=" + std::string(64 << 10, 'x') + "\n";  // long lines: a cut lands mid-line
    while (big.size() < (17u << 20)) big += line;  // beyond the 16 MiB the reader once stopped at
    big += "[Tail]\nLast=kept\n";
    WriteAt(path_, big);
    IniProfile profile(path_);
    ASSERT_TRUE(profile.WriteSection(u"CUSTOM SERVERS", {{u"Count", u"1"}, {u"Server0", u"192.0.2.1"}}));
    std::string want = big;
    // The first 25 bytes are the header line, 17 with its line end, and "Count=0" with its own, 8.
    // Everything after them must come back byte for byte.
    want.replace(0, 25, "[CUSTOM SERVERS]\nCount=1\nServer0=192.0.2.1\n");
    EXPECT_TRUE(ReadAt(path_) == want);  // not EXPECT_EQ: 17 MB in a failure message helps nobody
    EXPECT_EQ(Utf16ToUtf8(profile.GetProfileString(u"tail", u"last", u"")), "kept");
}

TEST_F(ProfileOnDisk, WhatCannotBeReadAsAFileIsNeverWritten) {
    ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);  // reading it would block; it is no profile
    IniProfile profile(path_);
    EXPECT_FALSE(profile.WriteProfileInt(u"CUSTOM SERVERS", u"Count", 0));
    EXPECT_TRUE(profile.ReadSection(u"CUSTOM SERVERS").empty());
    struct stat st;
    // lstat shows what stands at the path itself. Had the write put a new file in its place, this
    // would be a regular file instead of the FIFO.
    ASSERT_EQ(lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ProfileOnDisk, PlantedLinkAtTheOldScratchNameIsNotFollowed) {
    const std::string victim = dir_ + "/victim";
    WriteAt(victim, "precious\n");
    WriteAt(path_, "[CUSTOM SERVERS]\nCount=0\n");
    // The name is the profile's path with ".tmp-" and the process id, which can be worked out
    // beforehand. Opening it for writing through the link would overwrite the victim.
    ASSERT_EQ(symlink(victim.c_str(), (path_ + ".tmp-" + std::to_string(getpid())).c_str()), 0);
    // 0640 differs both from the 0600 that mkstemp gives and from the common default 0644, so a
    // replacement that does not copy the permissions shows up below.
    ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
    IniProfile profile(path_);
    ASSERT_TRUE(profile.WriteProfileInt(u"CUSTOM SERVERS", u"Count", 3));
    EXPECT_EQ(ReadAt(path_), "[CUSTOM SERVERS]\nCount=3\n");
    EXPECT_EQ(ReadAt(victim), "precious\n");
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // the profile's own permissions
    // Nothing is left behind but the three files.
    EXPECT_EQ(Names(), (std::set<std::string>{"vexor.ini", "vexor.ini.tmp-" + std::to_string(getpid()), "victim"}));
}

// Renaming a new file onto path_ would replace the link itself and leave the target as it was, so
// the links have to be followed to their end before anything is written.
TEST_F(ProfileOnDisk, ALinkedProfileIsWrittenAtItsTargetAndStaysALink) {
    ASSERT_EQ(mkdir((dir_ + "/dotfiles").c_str(), 0700), 0);
    const std::string target = dir_ + "/dotfiles/vexor.ini";
    struct Case { const char* what; std::string link1, link2; };  // path_ -> link1 [-> link2]
    // A relative link counts from the folder that holds it, here dir_, and not from the working
    // directory of the test.
    const Case cases[] = {
        {"relative link", "dotfiles/vexor.ini", ""},
        {"absolute link", target, ""},
        {"link to a link", dir_ + "/middle", "dotfiles/vexor.ini"},
        {"link to nothing yet", "dotfiles/vexor.ini", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // unlink removes a link and not what it points to, so the target is handled separately
        // below. On rounds where a name does not exist the call fails, which does not matter.
        unlink(path_.c_str());
        unlink((dir_ + "/middle").c_str());
        if (std::string(c.what) == "link to nothing yet") {
            unlink(target.c_str());
        } else {
            WriteAt(target, "[Keep]\nA=1\n");
        }
        ASSERT_EQ(symlink(c.link1.c_str(), path_.c_str()), 0);
        if (!c.link2.empty()) {
            // link1 is an absolute path in the one case with a second link, so the second link is
            // created at that very place.
            ASSERT_EQ(symlink(c.link2.c_str(), c.link1.c_str()), 0);
        }
        IniProfile profile(path_);
        EXPECT_TRUE(profile.Writable());
        ASSERT_TRUE(profile.WriteProfileInt(u"CUSTOM SERVERS", u"Count", 1));
        struct stat st;
        ASSERT_EQ(lstat(path_.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // With no target yet, the file is created through the link and holds just the new section;
        // otherwise the section is added below [Keep].
        const std::string prefix = std::string(c.what) == "link to nothing yet" ? "" : "[Keep]\nA=1\n";
        EXPECT_EQ(ReadAt(target), prefix + "[CUSTOM SERVERS]\nCount=1\n");
    }
    // Two links that point at each other have no final target, so the write must give up and
    // return false instead of following them forever.
    ASSERT_EQ(symlink("loop-b", (dir_ + "/loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (dir_ + "/loop-b").c_str()), 0);
    EXPECT_FALSE(IniProfile(dir_ + "/loop-a").WriteProfileInt(u"CUSTOM SERVERS", u"Count", 1));
}

// Permissions that only bind a user who is not root. CI runs as root: the ctest entry
// core_profile_as_user runs these as nobody.
class ProfileAsUser : public ProfileOnDisk {
protected:
    void SetUp() override {
        // The check comes before the base SetUp, so a skipped test makes no folder, and its body
        // does not run.
        if (geteuid() == 0) GTEST_SKIP() << "root writes anything; core_profile_as_user runs this as nobody";
        ProfileOnDisk::SetUp();
    }
};

TEST_F(ProfileAsUser, ReadOnlyFileOrFolderIsNotWritableAndFallsBackToTheUserFolder) {
    // Static so that the lambda below can use it without a capture, which lets it convert to a
    // plain function pointer. The text that c_str() points to also outlives each call.
    static std::string xdg;
    xdg = dir_ + "/xdg";
    auto env = [](const char* name) -> const char* { return std::string(name) == "XDG_CONFIG_HOME" ? xdg.c_str() : nullptr; };
    ASSERT_EQ(mkdir((dir_ + "/bin").c_str(), 0700), 0);
    const std::string program = dir_ + "/bin/vexor";
    const std::string beside = dir_ + "/bin/vexor.ini";
    const std::string original = "[CUSTOM SERVERS]\nCount=0\n";
    WriteAt(beside, original);
    // The starting point: while the file beside the program can be written it is chosen, even
    // though a user folder is set.
    EXPECT_EQ(ResolveProfilePath(program, env), beside);

    struct Case { const char* what; mode_t file, folder; };
    // The first case needs a check of the file's own mode, since a rename asks for write
    // permission on the folder alone. In the second the file could be opened for writing, but no
    // scratch file can be created beside it.
    const Case cases[] = {
        {"read-only file", 0444, 0700},
        {"read-only folder, writable file", 0644, 0500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(beside.c_str(), c.file), 0);
        ASSERT_EQ(chmod((dir_ + "/bin").c_str(), c.folder), 0);
        IniProfile profile(beside);
        EXPECT_FALSE(profile.Writable());
        EXPECT_FALSE(profile.WriteProfileInt(u"CUSTOM SERVERS", u"Count", 1));
        EXPECT_EQ(ReadAt(beside), original);
        EXPECT_EQ(ResolveProfilePath(program, env), xdg + "/vexor/vexor.ini");
        // Gives the folder back its write permission for the next round and for TearDown.
        ASSERT_EQ(chmod((dir_ + "/bin").c_str(), 0700), 0);
    }
    // Neither place: the user's folder cannot be made either.
    ASSERT_EQ(chmod(beside.c_str(), 0444), 0);
    // The test never makes this folder itself, so the chmod succeeds only if resolving the path
    // above has created it. With 0500 no file can be added there, and the path beside the program
    // is returned although it is read-only.
    ASSERT_EQ(chmod((dir_ + "/xdg/vexor").c_str(), 0500), 0);
    EXPECT_EQ(ResolveProfilePath(program, env), beside);
    ASSERT_EQ(chmod((dir_ + "/xdg/vexor").c_str(), 0700), 0);
}

TEST_F(ProfileAsUser, AFileThatCannotBeReadIsNeverWritten) {
    WriteAt(path_, "[Secret]\nKey=1\n");
    // The permissions would allow a write, but a rewrite starts from the old contents. Taking the
    // failed read for an empty file would lose [Secret].
    ASSERT_EQ(chmod(path_.c_str(), 0200), 0);  // writable, not readable
    IniProfile profile(path_);
    EXPECT_FALSE(profile.WriteProfileInt(u"CUSTOM SERVERS", u"Count", 1));
    // Lets the test itself read the file again for the comparison.
    ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
    EXPECT_EQ(ReadAt(path_), "[Secret]\nKey=1\n");
}

}  // namespace
}  // namespace vexor
