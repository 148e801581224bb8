// vexor-query's transport and EDNS options as parsed: TCP retry, TCP only, payload size, DO flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace vexor {
namespace {

CliParse Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "vexor-query");
    args.push_back("name.test");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CliTransportOptions, Parsed) {
    struct Case {
        std::vector<const char*> args;
        bool tcpRetry, tcpOnly;
        uint16_t payload;
        bool dnssecOk;
    };
    const Case cases[] = {
        {{}, true, false, 0, false},
        {{"--no-tcp"}, false, false, 0, false},
        {{"--tcp"}, true, true, 0, false},
        {{"--edns"}, true, false, 1232, false},
        {{"--dnssec"}, true, false, 1232, true},
        {{"--bufsize", "4096"}, true, false, 4096, false},
        {{"--bufsize=512", "--dnssec"}, true, false, 512, true},
        {{"--dnssec", "--bufsize", "65535"}, true, false, 65535, true},
    };
    for (const Case& c : cases) {
        const CliParse p = Parse(c.args);
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.options.tcpRetry, c.tcpRetry);
        EXPECT_EQ(p.options.tcpOnly, c.tcpOnly);
        EXPECT_EQ(p.options.ednsPayload, c.payload);
        EXPECT_EQ(p.options.dnssecOk, c.dnssecOk);
    }
}

TEST(CliTransportOptions, BadBufferSizes) {
    for (const char* size : {"511", "65536", "0", "x", "-1", ""}) {
        SCOPED_TRACE(size);
        const CliParse p = Parse({"--bufsize", size});
        EXPECT_EQ(p.error, std::string("bad buffer size '") + size + "' (512 to 65535 bytes)");
    }
    EXPECT_EQ(Parse({"--tcp=1"}).error, "unknown option '--tcp=1'");
}

}  // namespace
}  // namespace vexor
