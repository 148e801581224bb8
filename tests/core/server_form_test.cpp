// Servers as a person writes them: a plain address, tls:// and https:// URLs; read, then written
// back the way a list or a profile keeps them.
#include <gtest/gtest.h>

#include "servers/server_form.h"

namespace vexor {
namespace {

struct Good {
    const char* typed;
    ServerScheme scheme;
    const char* host;
    uint16_t port;
    const char* path;
    bool hostName;      // looked up when asked
    const char* kept;   // FormatServerForm
    const char* shown;  // ServerFormUrl: the rows' form
};

TEST(ServerForm, FormsReadAndWrittenBack) {
    const Good cases[] = {
        {"192.0.2.53", ServerScheme::Plain, "192.0.2.53", 53, "", false, "192.0.2.53", "192.0.2.53"},
        {"2001:DB8:0::53", ServerScheme::Plain, "2001:db8::53", 53, "", false, "2001:db8::53", "2001:db8::53"},
        {"fe80::1%lo", ServerScheme::Plain, "fe80::1%lo", 53, "", false, "fe80::1%lo", "fe80::1%lo"},
        {"tls://127.0.0.17", ServerScheme::Tls, "127.0.0.17", 853, "", false, "tls://127.0.0.17", "tls://127.0.0.17:853"},
        {"TLS://127.0.0.17:8853", ServerScheme::Tls, "127.0.0.17", 8853, "", false, "tls://127.0.0.17:8853",
         "tls://127.0.0.17:8853"},
        {"tls://127.0.0.17:853/", ServerScheme::Tls, "127.0.0.17", 853, "", false, "tls://127.0.0.17", "tls://127.0.0.17:853"},
        {"tls://[2001:DB8::53]:853", ServerScheme::Tls, "2001:db8::53", 853, "", false, "tls://[2001:db8::53]",
         "tls://[2001:db8::53]:853"},
        // RFC 6874's "%25" before a zone; a bare '%' is taken too and written the URL's way.
        {"tls://[fe80::1%25lo]", ServerScheme::Tls, "fe80::1%lo", 853, "", false, "tls://[fe80::1%25lo]",
         "tls://[fe80::1%25lo]:853"},
        {"tls://[fe80::1%lo]:5353", ServerScheme::Tls, "fe80::1%lo", 5353, "", false, "tls://[fe80::1%25lo]:5353",
         "tls://[fe80::1%25lo]:5353"},
        {"tls://Dns.Example.", ServerScheme::Tls, "dns.example", 853, "", true, "tls://dns.example", "tls://dns.example:853"},
        {"tls://b\xc3\xbc" "cher.example", ServerScheme::Tls, "xn--bcher-kva.example", 853, "", true,
         "tls://xn--bcher-kva.example", "tls://xn--bcher-kva.example:853"},
        {"https://127.0.0.17/dns-query", ServerScheme::Https, "127.0.0.17", 443, "/dns-query", false,
         "https://127.0.0.17/dns-query", "https://127.0.0.17:443/dns-query"},
        {"HTTPS://dns.example", ServerScheme::Https, "dns.example", 443, "/dns-query", true,
         "https://dns.example/dns-query", "https://dns.example:443/dns-query"},
        {"https://dns.example:443/", ServerScheme::Https, "dns.example", 443, "/dns-query", true,
         "https://dns.example/dns-query", "https://dns.example:443/dns-query"},
        {"https://[::1]:8443/q?x=1&y=%2F", ServerScheme::Https, "::1", 8443, "/q?x=1&y=%2F", false,
         "https://[::1]:8443/q?x=1&y=%2F", "https://[::1]:8443/q?x=1&y=%2F"},
        {"https://dns.example?ct", ServerScheme::Https, "dns.example", 443, "/?ct", true, "https://dns.example/?ct",
         "https://dns.example:443/?ct"},
        {"https://dns_1.example-2.test:65535/resolve", ServerScheme::Https, "dns_1.example-2.test", 65535, "/resolve",
         true, "https://dns_1.example-2.test:65535/resolve", "https://dns_1.example-2.test:65535/resolve"},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.typed);
        const ServerFormParse p = ParseServerForm(c.typed);
        // A refused input stops the test with the parser's own reason, before the form is
        // dereferenced below.
        ASSERT_TRUE(p.form.has_value()) << p.error;
        const ServerForm& s = *p.form;
        EXPECT_EQ(s.scheme, c.scheme);
        EXPECT_EQ(s.Encrypted(), c.scheme != ServerScheme::Plain);
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.path, c.path);
        EXPECT_EQ(s.HasHostName(), c.hostName);
        // A server given by host name is looked up later, so the port inside the socket address is
        // compared just when the form carries an address. It must agree with the form's own port,
        // which a connection would otherwise miss.
        if (s.address) {
            EXPECT_EQ(SocketPort(*s.address), c.port);
        }
        EXPECT_EQ(FormatServerForm(s), c.kept);
        EXPECT_EQ(ServerFormUrl(s), c.shown);

        // What a list keeps reads back to the same server.
        const ServerFormParse again = ParseServerForm(FormatServerForm(s));
        ASSERT_TRUE(again.form.has_value()) << again.error;
        EXPECT_EQ(again.form->scheme, s.scheme);
        EXPECT_EQ(again.form->host, s.host);
        EXPECT_EQ(again.form->port, s.port);
        EXPECT_EQ(again.form->path, s.path);
        // An address gained or lost on the way would turn a numeric server into one that needs a
        // lookup, or the reverse.
        EXPECT_EQ(again.form->address.has_value(), s.address.has_value());
        if (s.address) {
            EXPECT_TRUE(SameSocketAddress(*again.form->address, *s.address));
        }
    }
}

TEST(ServerForm, RefusedWithTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"dns.example", "an IPv4 or IPv6 address, tls://HOST[:PORT] or https://HOST[:PORT]/PATH is needed"},
        {"192.0.2.1:53", "an IPv4 or IPv6 address, tls://HOST[:PORT] or https://HOST[:PORT]/PATH is needed"},
        {"", "an IPv4 or IPv6 address, tls://HOST[:PORT] or https://HOST[:PORT]/PATH is needed"},
        {"udp://192.0.2.1", "the scheme must be tls:// or https://"},
        {"://192.0.2.1", "the scheme must be tls:// or https://"},
        {"tls://", "the server's host is missing"},
        {"tls://:853", "the server's host is missing"},
        {"https:///dns-query", "the server's host is missing"},
        {"tls://192.0.2.1:0", "the port must be 1 to 65535"},
        {"tls://192.0.2.1:65536", "the port must be 1 to 65535"},
        {"tls://192.0.2.1:", "the port must be 1 to 65535"},
        {"tls://192.0.2.1:85x", "the port must be 1 to 65535"},
        {"tls://192.0.2.1:000853", "the port must be 1 to 65535"},
        {"tls://2001:db8::1", "an IPv6 address goes in brackets: [2001:db8::53]"},
        {"tls://[192.0.2.1]", "not an IPv6 address between the brackets"},
        {"tls://[fe80::1%25no-such-interface]", "not an IPv6 address between the brackets"},
        {"tls://[::1", "the '[' of an IPv6 address needs its ']'"},
        {"tls://[::1]853", "only ':PORT' may follow the ']' of an IPv6 address"},
        {"tls://user@192.0.2.1", "a user name has no place in a server's URL"},
        {"tls://192.0.2.1/dns-query", "a tls:// server takes no path"},
        {"tls://192.0.2.256", "not an IPv4 address"},
        {"tls://010.0.0.1", "not an IPv4 address"},
        {"tls://dns..example", "the host name has an empty label"},
        {"tls://.example", "the host name has an empty label"},
        {"tls://dns.example..", "the host name has an empty label"},
        {"tls://dns!.example", "the host name may hold only letters, digits, '-', '_' and dots"},
        {"tls://dns%2eexample", "the host name may hold only letters, digits, '-', '_' and dots"},
        {"https://192.0.2.1/a b", "the path may hold only printable ASCII without spaces, quotes or a #"},
        {"https://192.0.2.1/%zz", "the path may hold only printable ASCII without spaces, quotes or a #"},
        {"https://192.0.2.1/a%2", "the path may hold only printable ASCII without spaces, quotes or a #"},
        {"https://192.0.2.1/<x>", "the path may hold only printable ASCII without spaces, quotes or a #"},
        {"https://192.0.2.1/dns-query#top", "the path may hold only printable ASCII without spaces, quotes or a #"},
        {"https://192.0.2.1#top", "a URL's #fragment has no place in a server's URL"},
    };
    for (const auto& [typed, reason] : cases) {
        SCOPED_TRACE(typed);
        const ServerFormParse p = ParseServerForm(typed);
        EXPECT_FALSE(p.form.has_value());
        // Comparing the reason too catches an input that is refused, but by the wrong check.
        EXPECT_EQ(p.error, reason);
    }
    // Length limits of a host name: 63 per label, 253 in all.
    const std::string label63(63, 'a');
    // The first host has a label of exactly 63 letters and passes; one more "a" makes it 64 and is
    // refused for that label, as the whole name is still far below 253.
    EXPECT_TRUE(ParseServerForm("tls://" + label63 + ".example").form.has_value());
    EXPECT_EQ(ParseServerForm("tls://" + label63 + "a.example").error,
              "a label of the host name is longer than 63 characters");
    // The text grows from 1 by 2 characters a turn (1, 3, 5 and so on), so it lands on exactly 253
    // with 127 one-letter labels.
    std::string longest;
    while (longest.size() < 253) longest += longest.empty() ? "a" : ".a";
    EXPECT_TRUE(ParseServerForm("tls://" + longest).form.has_value());
    // The added "a" makes 254 characters while the last label is just "aa", so the total length is
    // the one limit broken.
    EXPECT_EQ(ParseServerForm("tls://" + longest + "a").error, "the host name must be 1 to 253 characters");
}

TEST(ServerForm, PlainAddressRulesOfTheList) {
    // The list reads "010.0.0.1" as the classic conversion does (octal); vexor-query refuses it.
    const ServerFormParse classic = ParseServerForm(u"010.0.0.1", PlainAddressRules::Classic);
    // Under Classic the leading zero marks octal, so 010 is 8 and the host is written back as
    // 8.0.0.1.
    ASSERT_TRUE(classic.form.has_value());
    EXPECT_EQ(classic.form->host, "8.0.0.1");
    EXPECT_FALSE(ParseServerForm("010.0.0.1", PlainAddressRules::Numeric).form.has_value());
    // Classic refuses this one because 8 is no octal digit; it does not fall back to decimal.
    EXPECT_FALSE(ParseServerForm(u"08.8.8.8", PlainAddressRules::Classic).form.has_value());
    // The URL forms read the same under both.
    EXPECT_EQ(ParseServerForm(u"tls://[2001:db8::53]", PlainAddressRules::Classic).form->host, "2001:db8::53");
}

TEST(ServerForm, TlsNames) {
    // A TLS name is normalised like a URL's host: lower case, no final dot, and the shortest text
    // for an IPv6 address, which stands here without brackets.
    const std::pair<const char*, const char*> good[] = {
        {"Dns.Vexor.Test.", "dns.vexor.test"},
        {"127.0.0.17", "127.0.0.17"},
        {"2001:DB8:0::1", "2001:db8::1"},
    };
    for (const auto& [typed, name] : good) {
        std::string error;
        // The "(none)" fallback turns a refusal into an ordinary mismatch that prints the error,
        // where dereferencing an empty optional would be undefined.
        EXPECT_EQ(ParseTlsName(typed, error).value_or("(none)"), name) << typed << ": " << error;
    }
    for (const char* bad : {"", "dns vexor", "[::1]", "a..b", "1.2.3.999"}) {
        std::string error;
        EXPECT_FALSE(ParseTlsName(bad, error).has_value()) << bad;
        // A refusal has to come with a reason, so the string may not stay empty.
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
}  // namespace vexor
