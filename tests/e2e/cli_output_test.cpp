// The tool's row layout and argument reading, without a process.
#include <gtest/gtest.h>

#include "cli/cli_options.h"
#include "cli/row_printer.h"
#include "wire/record_types.h"

namespace vexor {
namespace {

OutputRow Row(std::u16string text, int32_t indent = 0) {
    OutputRow r;
    r.text = std::move(text);
    r.kind = LogData;
    r.indent = indent;
    return r;
}

TEST(CliLayout, Columns) {
    struct Case { std::u16string text; int32_t indent; std::string want; };
    const Case cases[] = {
        {u"Name<20>Class<05>Type<05>TTL<06>Data", 0, "Name                Class Type TTL  Data"},
        {u"a.b<20>IN<05>A<05>60<06>192.0.2.1", 0, "a.b                 IN   A    60    192.0.2.1"},
        // A long cell is never cut: it pushes the rest along by one space.
        {u"a-very-long-owner-name.example<20>IN<05>A<05>60<06>x", 0, "a-very-long-owner-name.example IN A 60 x"},
        {u"<36>second string", 0, "                                    second string"},
        {u"\t3 Questions", 1, "  3 Questions"},
        {u"\tx", 0, "\\009x"},  // a TAB that carries no indent is a control character
        {u"<R>ab<05>c", 0, "   ab c"},  // text that reaches the next cell keeps one space
        {u"<C>ab<06>c", 0, "  ab  c"},
        {u"<R>toolong<03>c", 0, "toolong c"},
        {u"red\x1b[31m", 0, "red\\027[31m"},
        {u"\U0001F600<02>x", 0, "\xF0\x9F\x98\x80 x"},
        {u"<2>x<1", 0, "<2>x<1"},
        {u"a\\<20>b<20>c", 0, "a\\<20>b             c"},  // an escaped '<' is text
        {u"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LayoutRowAsColumns(Row(c.text, c.indent)), c.want);
}

TEST(CliLayout, Fields) {
    OutputRow r = Row(u"\t\x1b<20>\u00e9", 1);
    EXPECT_EQ(FormatRowAsFields(r, false), "5\t1\t\t\x1b<20>\xC3\xA9");
    EXPECT_EQ(FormatRowAsFields(r, true), "5\t1\t\t\\027<20>\xC3\xA9");
}

TEST(CliOptions, RecordTypes) {
    const std::pair<const char*, int> cases[] = {
        {"A", 1},   {"aaaa", 28}, {"Mx", 15},  {"TXT", 16},   {"text", 16}, {"NULL", 10}, {"wks", 11},
        {"any", 255}, {"WINS", 0xFF01}, {"257", 257}, {"0", 0}, {"65535", 65535},
        {"CAA", 257}, {"https", 65}, {"NSEC3PARAM", 51}, {"EUI48", 108}, {"TYPE65", 65}, {"type4660", 4660},
        {"65536", -1}, {"TYPE65536", -1}, {"TYPE", -1}, {"TYPEx", -1}, {"NSAP-PTR", 23}, {"nsapptr", 23}, {"", -1}, {"1a", -1},
        {"-1", -1},
    };
    for (const auto& [text, want] : cases) {
        const auto got = ParseRecordType(text);
        EXPECT_EQ(got ? static_cast<int>(*got) : -1, want) << text;
    }
}

// Every type of the table is taken by each of its spellings, in any case.
TEST(CliOptions, EveryTableSpellingParsesBack) {
    for (const RecordType& t : RecordTypes()) {
        std::string mnemonic;
        for (char16_t c : t.mnemonic) mnemonic.push_back(static_cast<char>(c));
        for (std::string name : {mnemonic, std::string(t.zoneName)}) {
            if (name.empty()) continue;
            EXPECT_EQ(ParseRecordType(name), t.code) << name;
            for (char& c : name)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            EXPECT_EQ(ParseRecordType(name), t.code) << name;
        }
        EXPECT_EQ(ParseRecordType("TYPE" + std::to_string(t.code)), t.code);
    }
}

TEST(CliOptions, ArgumentsInOrder) {
    const char* argv[] = {"vexor-query", "-s", "192.0.2.2", "--server=192.0.2.1", "-t0", "--no-recursion",
                          "--reverse", "ipv6", "--one-per-type", "--rows", "--", "-name", "MX", "a"};
    const CliParse p = ParseCommandLine(static_cast<int>(std::size(argv)), argv);
    ASSERT_EQ(p.error, "");
    const CliOptions& o = p.options;
    ASSERT_EQ(o.servers.size(), 2u);
    EXPECT_EQ(ServerAddressText(*o.servers[0].address), "192.0.2.2");
    EXPECT_EQ(ServerAddressText(*o.servers[1].address), "192.0.2.1");
    EXPECT_EQ(SocketPort(*o.servers[0].address), 53);
    EXPECT_EQ(o.timeoutSeconds, 0);
    EXPECT_FALSE(o.recursion);
    EXPECT_EQ(o.reverse, ReverseLookup::IPv6);
    EXPECT_TRUE(o.onePerType);
    EXPECT_TRUE(o.rows);
    EXPECT_EQ(o.name, "-name");
    EXPECT_EQ(o.types, (std::vector<uint16_t>{15, 1}));

    const char* reverse[] = {"vexor-query", "--reverse=ipv4", "1.2.0.192"};
    EXPECT_EQ(ParseCommandLine(3, reverse).options.types, std::vector<uint16_t>{12});
    const char* plain[] = {"vexor-query", "x"};
    const CliParse d = ParseCommandLine(2, plain);
    EXPECT_EQ(d.options.types, std::vector<uint16_t>{1});
    EXPECT_EQ(d.options.timeoutSeconds, 2);
    EXPECT_TRUE(d.options.recursion);
    EXPECT_TRUE(d.options.servers.empty());
    EXPECT_EQ(d.options.port, 53);
    EXPECT_FALSE(d.options.json);

    // -x builds the name, so every word is a type; PTR when none is given.
    // The port applies to every server, given before or after it; IPv6 servers keep their zone.
    const char* x[] = {"vexor-query", "-s", "::1", "-p", "5300", "--json", "-x", "2001:db8::80", "AAAA", "txt",
                       "--server=fe80::1%1"};
    const CliParse r = ParseCommandLine(static_cast<int>(std::size(x)), x);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.options.servers.size(), 2u);
    EXPECT_EQ(r.options.servers[0].address->Family(), AF_INET6);
    EXPECT_EQ(SocketPort(*r.options.servers[0].address), 5300);
    EXPECT_EQ(NumericAddressText(*r.options.servers[1].address), "fe80::1");
    EXPECT_EQ(SocketPort(*r.options.servers[1].address), 5300);
    EXPECT_EQ(r.options.name, "0.8.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa.");
    EXPECT_EQ(r.options.types, (std::vector<uint16_t>{28, 16}));
    EXPECT_EQ(r.options.reverse, ReverseLookup::No);
    EXPECT_EQ(r.options.port, 5300);
    EXPECT_TRUE(r.options.json);
    const char* x4[] = {"vexor-query", "-x192.0.2.80"};
    const CliParse r4 = ParseCommandLine(2, x4);
    EXPECT_EQ(r4.options.name, "80.2.0.192.in-addr.arpa.");
    EXPECT_EQ(r4.options.types, std::vector<uint16_t>{12});
}

// One message per type unless --single-message; --one-per-type changes nothing.
TEST(CliOptions, MessagesPerType) {
    struct Case {
        std::vector<const char*> argv;
        bool onePerType;
    } cases[] = {
        {{"vexor-query", "x", "A", "MX"}, true},
        {{"vexor-query", "--one-per-type", "x"}, true},
        {{"vexor-query", "--single-message", "x", "A", "MX"}, false},
        {{"vexor-query", "--single-message", "--one-per-type", "x"}, false},
    };
    for (const Case& c : cases) {
        const CliParse p = ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.options.onePerType, c.onePerType) << c.argv[1];
    }
}

// --validate and its options: the forms of --now, and what does not go together.
TEST(CliOptions, Validation) {
    struct Case {
        std::vector<const char*> argv;
        const char* error;
        bool validate;
        int64_t now;  // -1: none
    } cases[] = {
        {{"vexor-query", "--validate", "x"}, "", true, -1},
        {{"vexor-query", "x", "+validate", "+novalidate"}, "", false, -1},
        {{"vexor-query", "+validate", "--now", "2026-01-01T00:00:00Z", "x"}, "", true, 1767225600},
        {{"vexor-query", "--validate", "--now=20260101000001", "x"}, "", true, 1767225601},
        {{"vexor-query", "--validate", "--now", "2026-02-30T00:00:00Z", "x"},
         "bad time '2026-02-30T00:00:00Z' for --now (2026-01-01T00:00:00Z or 20260101000000)", true, -1},
        {{"vexor-query", "--validate", "--now", "2026-01-01", "x"},
         "bad time '2026-01-01' for --now (2026-01-01T00:00:00Z or 20260101000000)", true, -1},
        {{"vexor-query", "--trust-anchor", "root.key", "x"}, "--trust-anchor and --now are for --validate", false, -1},
        {{"vexor-query", "--validate", "--compare", "-s", "127.0.0.1", "x"},
         "--validate checks one answer, not a comparison (--compare, --repeat)", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv[1]);
        const CliParse p = ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(p.error, c.error);
        if (*c.error != 0) continue;
        EXPECT_EQ(p.options.validate, c.validate);
        EXPECT_EQ(p.options.now.value_or(-1), c.now);
    }
}

}  // namespace
}  // namespace vexor
