// vexor-query's bash completion as the build wrote it: its record types are the table's.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "wire/record_types.h"

namespace vexor {
namespace {

// What the completion offers after "vexor-query example.org" for each word being typed, one
// line of words per word, from a plain bash.
std::vector<std::vector<std::string>> Offers(const std::vector<std::string>& typed) {
    std::string loop;
    for (const std::string& t : typed) loop += " '" + t + "'";
    const std::string command =
        "bash --norc -c 'source \"$0\" || exit 1; shift; for cur in \"$@\"; do "
        "COMP_WORDS=(vexor-query example.org \"$cur\"); COMP_CWORD=2; _vexor_query; echo \"${COMPREPLY[*]}\"; "
        "done' '" VEXOR_QUERY_COMPLETION "' _" + loop;
    std::vector<std::vector<std::string>> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char line[8192];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        out.push_back(row);
    }
    EXPECT_EQ(pclose(pipe), 0);
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// After the name every type that can be asked for is offered once, by a spelling vexor-query
// takes back as that type; in lower case when the word being typed is.
TEST(CliCompletion, OffersTheTableTypes) {
    const auto offers = Offers({"", "ns", "PT"});
    ASSERT_EQ(offers.size(), 3u);

    std::map<uint16_t, std::string> offered;
    for (const std::string& word : offers[0]) {
        const auto code = ParseRecordType(word);
        ASSERT_TRUE(code.has_value()) << word;
        EXPECT_TRUE(offered.emplace(*code, word).second) << word << " offers a type again";
    }
    std::vector<std::string> lowerNs;
    for (const RecordType& t : RecordTypes()) {
        EXPECT_EQ(offered.count(t.code), t.Queryable() ? 1u : 0u) << t.code;
        if (offered.count(t.code) != 0 && Lower(offered[t.code]).rfind("ns", 0) == 0)
            lowerNs.push_back(Lower(offered[t.code]));
    }
    EXPECT_EQ(offered[16], "TXT");  // the spelling zone files and other tools use

    EXPECT_EQ(offers[1], lowerNs);
    EXPECT_EQ(offers[2], std::vector<std::string>{"PTR"});
}

// The options, dig's + forms among them, are offered by their beginning.
TEST(CliCompletion, OffersTheOptions) {
    const auto offers = Offers({"--js", "--zo", "+no", "+sh", "-c", "--co", "--rep", "--va", "--tr", "+va"});
    ASSERT_EQ(offers.size(), 10u);
    EXPECT_EQ(offers[0], (std::vector<std::string>{"--json", "--jsonl"}));
    EXPECT_EQ(offers[1], std::vector<std::string>{"--zone"});
    EXPECT_EQ(offers[2], (std::vector<std::string>{"+notcp", "+norec", "+norecurse", "+notrace", "+novalidate"}));
    EXPECT_EQ(offers[3], std::vector<std::string>{"+short"});
    EXPECT_EQ(offers[4], std::vector<std::string>{"-c"});
    EXPECT_EQ(offers[5], std::vector<std::string>{"--compare"});
    EXPECT_EQ(offers[6], std::vector<std::string>{"--repeat"});
    EXPECT_EQ(offers[7], std::vector<std::string>{"--validate"});
    EXPECT_EQ(offers[8], (std::vector<std::string>{"--trace", "--trust-anchor"}));
    EXPECT_EQ(offers[9], std::vector<std::string>{"+validate"});
}

}  // namespace
}  // namespace vexor
