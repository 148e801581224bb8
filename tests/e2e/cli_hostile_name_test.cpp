// Names given on the command line that try to be more than text: in every output form they
// stay one row's text, and bytes that are not UTF-8 are shown as \DDD, never copied.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "../hostile_names.h"
#include "cli_run.h"

namespace vexor::e2e {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// No control character but the TABs between fields, and valid UTF-8 throughout.
void ExpectPlainText(const std::string& line, bool fields) {
    size_t tabs = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '\t' && fields) {
            ++tabs;
            continue;
        }
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << unsigned(c) << " in: " << line;
    }
    if (fields) {
        EXPECT_EQ(tabs, 2u) << line;
    }
    const nlohmann::json asText = line;  // throws on bytes that are not UTF-8
    EXPECT_NO_THROW((void)asText.dump()) << line;
}

// Nothing listens at 127.0.0.93: each query writes its title, question and error rows only.
const std::vector<std::string> kNobody = {"-s", "127.0.0.93", "-t", "1"};

std::vector<std::string> Args(std::initializer_list<std::string> form, const std::string& name) {
    std::vector<std::string> args(form);
    args.insert(args.end(), kNobody.begin(), kNobody.end());
    args.push_back(name);
    args.push_back("A");
    return args;
}

TEST(CliHostileNames, StayTextInEveryOutputForm) {
    for (const test::HostileName& h : test::kHostileNames) {
        SCOPED_TRACE(h.label);
        const std::string title = std::string("Resolving ") + h.shown + "...";

        const CliRun rows = RunCli(Args({"--rows"}, h.typed));
        const std::vector<std::string> rowLines = Lines(rows.out);
        ASSERT_FALSE(rowLines.empty()) << rows.err;
        EXPECT_EQ(rowLines[0], "1\t0\t" + title);
        for (const std::string& line : rowLines) {
            ExpectPlainText(line, true);
            EXPECT_TRUE(line.starts_with("1\t0\t") || line.starts_with("2\t0\t") || line.starts_with("3\t0\t")) << line;
        }

        const CliRun columns = RunCli(Args({}, h.typed));
        const std::vector<std::string> columnLines = Lines(columns.out);
        ASSERT_FALSE(columnLines.empty()) << columns.err;
        EXPECT_EQ(columnLines[0], title);
        EXPECT_EQ(columnLines.size(), rowLines.size());  // one line per row: no row was made
        for (const std::string& line : columnLines) ExpectPlainText(line, false);

        // With --json the rows go to standard error, laid out as columns; no reply, no record.
        const CliRun json = RunCli(Args({"--json"}, h.typed));
        EXPECT_EQ(json.out, "[]\n");
        EXPECT_EQ(Lines(json.err), columnLines);

        for (const char* form : {"--short", "--zone", "--jsonl"}) {
            SCOPED_TRACE(form);
            const CliRun other = RunCli(Args({form}, h.typed));
            EXPECT_EQ(other.out, "");
            for (const std::string& line : Lines(other.err)) ExpectPlainText(line, false);
        }

        // The name as an argument that is refused: the message shows it in the same safe form.
        const CliRun refused = RunCli({"www.vexor.test", h.typed});
        EXPECT_EQ(refused.status, 2);
        const std::vector<std::string> message = Lines(refused.err);
        ASSERT_EQ(message.size(), 1u) << refused.err;
        EXPECT_TRUE(message[0].starts_with("vexor-query: unknown record type '")) << message[0];
        ExpectPlainText(message[0], false);
    }
}

}  // namespace
}  // namespace vexor::e2e
