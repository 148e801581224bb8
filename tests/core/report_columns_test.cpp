// Plain-text columns shared by copied or saved rows, the saved report's first line, and the
// servers a log names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/column_layout.h"
#include "output/output_log.h"
#include "output/report_header.h"
#include "output/report_text.h"
#include "output/row_columns.h"
#include "query/exchange_rows.h"
#include "text/text_encoding.h"

namespace vexor {
namespace {

struct Row {
    std::u16string text;
    int32_t indent = 0;
};

std::string LaidOut(const std::vector<Row>& rows) {
    OutputLog log;
    for (const Row& r : rows) log.AddText(LogData, r.text, r.indent);
    return ReportText(log);
}

std::string Spaces(size_t n) { return std::string(n, ' '); }

struct ColumnsCase {
    const char* name;
    std::vector<Row> rows;
    std::string want;
};

class SharedColumns : public testing::TestWithParam<ColumnsCase> {};

// A long cell moves the later columns on every row of its indent, its heading included, and
// keeps one space after it; rows that fit stay where their mark-up puts them.
TEST_P(SharedColumns, LineUp) {
    EXPECT_EQ(LaidOut(GetParam().rows), GetParam().want);
}

const std::u16string kHeading = u"Name<20>Class<05>Type<10>TTL<10>Data";

INSTANTIATE_TEST_SUITE_P(
    Rows, SharedColumns,
    testing::Values(
        ColumnsCase{"long_owner_moves_every_row",
                    {{kHeading},
                     {u"a.test<20>IN<05>A<10>60<10>192.0.2.1"},
                     {u"a-very-long-owner-name.example.test<20>IN<05>AAAA<10>3600<10>2001:db8::1"}},
                    "Name                                Class Type      TTL       Data\n"
                    "a.test                              IN    A         60        192.0.2.1\n"
                    "a-very-long-owner-name.example.test IN    AAAA      3600      2001:db8::1\n"},
        // A full cell keeps a space after it on every row: the heading's "Class" moves Type
        // for the records too.
        ColumnsCase{"full_cell_keeps_a_space",
                    {{kHeading}, {u"k.test<20>IN<05>OPENPGPKEY<10>4294967295<10>AAAA"}, {u"a.test<20>IN<05>A<10>60<10>x"}},
                    "Name                Class Type       TTL        Data\n"
                    "k.test              IN    OPENPGPKEY 4294967295 AAAA\n"
                    "a.test              IN    A          60         x\n"},
        ColumnsCase{"continuation_follows_the_data_column",
                    {{u"t.test<20>IN<05>TXT<10>1<10>one"}, {u"<45>two"}, {std::u16string(24, u'x') + u"<20>IN<05>A<10>1<10>z"}},
                    "t.test                   IN   TXT       1         one\n" + Spaces(50) + "two\n" +
                        std::string(24, 'x') + " IN   A         1         z\n"},
        // An escaped tag is text: "\<20>" is five characters and no cell stop.
        ColumnsCase{"escapes_and_control_characters_count_as_written",
                    {{u"a\x1b" u"b<05>x"}, {u"abc<05>y"}, {u"\\<20>\\\\<05>z"}},
                    "a\\027b  x\nabc     y\n\\<20>\\\\ z\n"},
        ColumnsCase{"indents_keep_their_own_columns",
                    {{u"\tlong-first-cell<05>x", 1}, {u"a<05>y"}, {u"\tb<05>z", 1}},
                    "  long-first-cell x\na    y\n  b               z\n"},
        ColumnsCase{"right_aligned_cells_keep_their_right_edge",
                    {{u"<R>abc<05>x"}, {u"<R>abcdefg<05>y"}, {u"<R>12<05>z"}},
                    "    abc x\nabcdefg y\n     12 z\n"},
        ColumnsCase{"rows_without_cells", {{u"Resolving a.test..."}, {u""}, {u"\t3 Questions", 1}},
                    "Resolving a.test...\n\n  3 Questions\n"}),
    [](const testing::TestParamInfo<ColumnsCase>& info) { return std::string(info.param.name); });

// Rows whose cells fit their mark-up lay out as each row does alone (the terminal's layout).
TEST(SharedColumns, RowsThatFitAreLaidOutAsAlone) {
    const std::vector<Row> rows = {
        {u"a.test<20>IN<05>A<10>60<10>192.0.2.1"},
        {u"<45>two"},
        {u"\tUDP payload size: 1232", 1},
        {u"<C>mid<10>end"},
        {u"<R>7<05>right"},
        {u"Response Code [0]: No Error"},
    };
    std::string alone;
    for (const Row& r : rows) {
        OutputRow row;
        row.text = r.text;
        row.indent = r.indent;
        AppendRowAsColumns(alone, row);
    }
    EXPECT_EQ(LaidOut(rows), alone);
}

// A copied selection is measured on its own rows only.
TEST(SharedColumns, SelectionMeasuresItsOwnRows) {
    OutputLog log;
    log.AddText(LogData, u"a-very-long-owner-name.example.test<20>IN<05>A<10>1<10>x", 0);
    log.AddText(LogData, u"a.test<20>IN<05>A<10>1<10>y", 0);
    log.AddText(LogData, u"b.test<20>IN<05>A<10>1<10>z", 0);
    const int rows[] = {1, 2, 7};
    EXPECT_EQ(ReportText(log, rows), "a.test              IN   A         1         y\n"
                                     "b.test              IN   A         1         z\n");
}

TEST(ReportHeader, IsoDateTimeWithOffset) {
    const std::time_t when = 1797460805;  // 2026-12-16T22:40:05Z
    const struct {
        long offset;
        const char* want;
    } cases[] = {
        {0, "2026-12-16T22:40:05+00:00"},
        {3600, "2026-12-16T23:40:05+01:00"},
        {3 * 3600, "2026-12-17T01:40:05+03:00"},
        {-(5 * 3600 + 30 * 60), "2026-12-16T17:10:05-05:30"},
        {5 * 3600 + 45 * 60, "2026-12-17T04:25:05+05:45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(IsoDateTime(when, c.offset), c.want);
    }
}

TEST(ReportHeader, LineNamesProgramTimeAndServers) {
    const std::vector<std::string> two = {"127.0.0.77", "tls://127.0.0.17:853"};
    EXPECT_EQ(ReportHeaderLine("1.2.3", 1797460805, 0, two),
              "Vexor 1.2.3, 2026-12-16T22:40:05+00:00, servers: 127.0.0.77, tls://127.0.0.17:853\n");
    EXPECT_EQ(ReportHeaderLine("1.2.3", 1797460805, 3600, {}), "Vexor 1.2.3, 2026-12-16T23:40:05+01:00, servers: none\n");
}

// Each server the sending rows name, once, in the order first asked; rows of other kinds or
// forms are not read as servers.
TEST(ServersAsked, FromTheSendingRows) {
    OutputLog log;
    log.AddText(LogTitle, u"Resolving www.vexor.test...", 0);
    WriteSendingRow(log, "127.0.0.77", 32);
    log.AddText(LogError, u"Failed to receive the answer: Connection refused", 0);
    WriteSendingRow(log, "tls://127.0.0.17:853", 128);
    WriteSendingRow(log, "https://[::1]:443/dns-query", 128);
    WriteSendingRow(log, "127.0.0.77", 32);
    log.AddText(LogData, u"Sending query to 192.0.2.1 (1 bytes)...", 0);
    log.AddText(LogProgress, u"Sending query to 192.0.2.2", 0);
    EXPECT_EQ(ServersAsked(log), (std::vector<std::string>{"127.0.0.77", "tls://127.0.0.17:853", "https://[::1]:443/dns-query"}));
    OutputLog empty;
    EXPECT_TRUE(ServersAsked(empty).empty());
}

}  // namespace
}  // namespace vexor
