/*
 * Covers the path of output text: Format fills in the arguments, OutputLog splits the result into
 * numbered rows and tells its listeners, and LayoutMarkup turns a row's tags into cells. The
 * encoding test covers the UTF-8 and UTF-16 conversions beside it. Row numbers matter throughout:
 * adding text returns the index of its first new row, and listeners get that index with a row
 * count. Writers that need several rows to stay together hold OutputLock and open an OutputBatch.
 */
#include <gtest/gtest.h>

#include <thread>

#include "output/format.h"
#include "output/markup_layout.h"
#include "output/output_log.h"
#include "text/text_encoding.h"

namespace vexor {
namespace {

struct RecordingListener : OutputListener {
    // First new row and number of rows, one pair per notification, so the vector's size shows how
    // often the listener was called.
    std::vector<std::pair<int, size_t>> appends;
    int clears = 0;
    std::vector<int> visible;
    void RowsAppended(int first, std::span<const OutputRowView> rows) override { appends.emplace_back(first, rows.size()); }
    void Cleared() override { ++clears; }
    void MakeVisible(int row) override { visible.push_back(row); }
};

TEST(Format, Conversions) {
    EXPECT_EQ(Format(u"%d bytes received in %s", 42, u"0.045 sec"), u"42 bytes received in 0.045 sec");
    // %S takes narrow UTF-8 text, while %s takes UTF-16.
    EXPECT_EQ(Format(u"Sending query to %S (%d bytes)...", "192.0.2.1", 26), u"Sending query to 192.0.2.1 (26 bytes)...");
    EXPECT_EQ(Format(u"<%02d>x", 36), u"<36>x");
    EXPECT_EQ(Format(u"%02d", 5), u"05");
    EXPECT_EQ(Format(u"%u.%03u sec", 1u, 5u), u"1.005 sec");
    EXPECT_EQ(Format(u"%x", 0xdb8), u"db8");
    EXPECT_EQ(Format(u"%d", static_cast<int>(-7)), u"-7");
    EXPECT_EQ(Format(u"%d", 0xFFFFFFFFu), u"-1");  // 32-bit conversions
    EXPECT_EQ(Format(u"%u", 4294967295u), u"4294967295");
    // An unknown conversion is written out as it stands.
    EXPECT_EQ(Format(u"100%% %q"), u"100% %q");
    EXPECT_EQ(Format(u"%s and %s", u"one"), u"one and ");  // a missing argument writes nothing
    EXPECT_EQ(Format(u"%S", "\xC3\xA9t\xC3"), std::u16string(u"\u00E9t\uFFFD"));
}

TEST(TextEncoding, RoundTripAndInvalid) {
    const std::u16string text = u"a\u00E9\u4E2D\U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    // Half a surrogate pair has no UTF-8 form and becomes U+FFFD, which is EF BF BD.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // A sequence cut short gives one replacement character for each of its two bytes.
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F"), std::u16string(u"\uFFFD\uFFFD"));
}

TEST(OutputLog, RowsKindsImagesAndIndent) {
    OutputLog log;
    EXPECT_EQ(log.AddOutput(LogBlank, nullptr), 0);
    // A tab that begins the format itself sets indent 1 and another image; the next call shows
    // that a tab coming from an argument does neither.
    EXPECT_EQ(log.AddOutput(LogData, u"\t%d Questions", 3), 1);
    EXPECT_EQ(log.AddOutput(LogData, u"%s", u"\tnot indented"), 2);
    EXPECT_EQ(log.AddOutput(LogError, u"one\ntwo\r\n"), 3);
    // The text before had two line feeds and so took rows 3, 4 and 5, the last one empty. Only the
    // line feed splits; the carriage return stays in its row.
    EXPECT_EQ(log.AddOutput(LogTitle, u""), 6);

    const auto rows = log.Rows();
    ASSERT_EQ(rows.size(), 7u);
    struct Want { std::u16string text; int kind, image, indent; };
    const Want want[] = {
        {u"", LogBlank, -1, 0},
        {u"\t3 Questions", LogData, 5, 1},
        {u"\tnot indented", LogData, 4, 0},
        {u"one", LogError, 2, 0},
        {u"two\r", LogError, 2, 0},
        {u"", LogError, 2, 0},
        {u"", LogTitle, 0, 0},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].text, want[i].text);
        EXPECT_EQ(rows[i].kind, want[i].kind);
        EXPECT_EQ(rows[i].image, want[i].image);
        EXPECT_EQ(rows[i].indent, want[i].indent);
    }
}

// Many rows handed over in one text: every mark's text splits at its own line feeds, an empty
// mark is one empty row, and line feeds on either side of the sixteen-character steps of the
// search and of a mark's start are found.
TEST(OutputLog, MarkedTextSplitsEachMarkAtItsLineFeeds) {
    const std::u16string fifteen(15, u'x');
    // Line feeds at 15 and 16; a mark from 17 with line feeds at 31 and at 33, its last character.
    const std::u16string text = fifteen + u"\n\n" + fifteen.substr(1) + u"\nz\n" + u"tail";
    // Each mark holds kind, indent and start offset, and its text runs up to the next mark's
    // start. The last two both start at 34, so the blank one gets nothing and the error one gets
    // "tail".
    const OutputMark marks[] = {
        {LogData, 0, 0},
        {LogHeading, 1, 17},
        {LogBlank, 0, 34},  // no text of its own
        {LogError, 2, 34},
    };
    OutputLog log;
    log.AddOutput(LogTitle, u"before");
    // Row 0 is already taken, so the first marked row is 1.
    EXPECT_EQ(log.AddMarkedText(text, marks), 1);
    struct Want {
        std::u16string text;
        int kind, indent;
    };
    const Want want[] = {
        {u"before", LogTitle, 0},
        {fifteen, LogData, 0},
        {u"", LogData, 0},
        {u"", LogData, 0},  // after its last line feed
        {fifteen.substr(1), LogHeading, 1},
        {u"z", LogHeading, 1},
        {u"", LogHeading, 1},  // after its last line feed
        {u"", LogBlank, 0},
        {u"tail", LogError, 2},
    };
    const auto rows = log.Rows();
    // Stops the test on a mismatch, because the loop indexes want by the log's row count.
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].text, want[i].text);
        EXPECT_EQ(rows[i].kind, want[i].kind);
        EXPECT_EQ(rows[i].indent, want[i].indent);
    }
}

TEST(OutputLog, BatchReachesListenersOnceAndPrintMessageAsksForVisibility) {
    OutputLog log;
    RecordingListener listener;
    log.AddListener(&listener);
    log.AddOutput(LogTitle, u"Resolving %s...", u"x");
    {
        // Holds notifications back until the end of this block, where the three rows arrive as one
        // call starting at row 1.
        OutputBatch batch(log);
        log.AddOutput(LogBlank, nullptr);
        log.AddOutput(LogData, u"a\nb");
        EXPECT_EQ(listener.appends.size(), 1u);
    }
    ASSERT_EQ(listener.appends.size(), 2u);
    EXPECT_EQ(listener.appends[1], std::make_pair(1, size_t{3}));

    // Rows 4 to 6 are added; the first of them is returned and is the one made visible.
    EXPECT_EQ(PrintMessage(log, LogProgress, u"x\ny\nz"), 4);
    EXPECT_EQ(listener.visible, std::vector<int>{4});
    log.Clear();
    EXPECT_EQ(listener.clears, 1);
    // Clearing restarts the numbering at 0.
    EXPECT_EQ(log.AddOutput(LogData, u"again"), 0);
    // The listener is declared after the log and destroyed before it, so it is taken off first.
    log.RemoveListener(&listener);
}

TEST(OutputLog, ConcurrentWritersKeepTheirRowsTogetherUnderTheOutputLock) {
    OutputLog log;
    auto writer = [&log](char16_t tag) {
        for (int i = 0; i < 200; ++i) {
            // Taken before the batch, so it is released after the batch has ended. Without it the
            // other writer could put a row between the two.
            std::lock_guard<std::mutex> lock(OutputLock());
            OutputBatch batch(log);
            log.AddOutput(LogData, u"%s", std::u16string(1, tag));
            log.AddOutput(LogData, u"%s", std::u16string(1, tag));
        }
    };
    std::thread a(writer, u'a'), b(writer, u'b');
    // Reads alongside the writers without OutputLock; the values are dropped, as only the
    // concurrent access matters.
    for (int i = 0; i < 100; ++i) (void)log.Row(log.Size() / 2);
    a.join();
    b.join();
    const auto rows = log.Rows();
    ASSERT_EQ(rows.size(), 800u);
    // Two writers, 200 rounds, two rows each make 800 rows, and each even row must match the one
    // after it.
    for (size_t i = 0; i < rows.size(); i += 2) EXPECT_EQ(rows[i].text, rows[i + 1].text);
}

TEST(MarkupLayout, CellStopsAndAlignment) {
    struct Case { std::u16string text; std::vector<std::tuple<std::u16string, CellAlign, int, int, bool>> cells; };
    // A tag of exactly two digits ends a cell and gives its width in tens: <20>, <05>, <05> and
    // <06> put the edges at 200, 250, 300 and 360. One or three digits, or a small r, remain plain
    // text. The last cell runs to the end, but a closing tag as in "a<05>" leaves no empty cell
    // behind it.
    const Case cases[] = {
        {u"Name<20>Class<05>Type<05>TTL<06>Data",
         {{u"Name", CellAlign::Left, 0, 200, false}, {u"Class", CellAlign::Left, 200, 250, false},
          {u"Type", CellAlign::Left, 250, 300, false}, {u"TTL", CellAlign::Left, 300, 360, false},
          {u"Data", CellAlign::Left, 360, 0, true}}},
        {u"<36>Port: 53", {{u"Port: 53", CellAlign::Left, 360, 0, true}}},
        {u"<20>IN", {{u"IN", CellAlign::Left, 200, 0, true}}},
        {u"ab<C>cd<10>e<r>", {{u"abcd", CellAlign::Center, 0, 100, false}, {u"e<r>", CellAlign::Left, 100, 0, true}}},
        {u"x<R>", {{u"x", CellAlign::Right, 0, 0, true}}},
        {u"<1>a<12b<123>", {{u"<1>a<12b<123>", CellAlign::Left, 0, 0, true}}},
        {u"a<05>", {{u"a", CellAlign::Left, 0, 50, false}}},
        {u"<3600 bytes : Unsupported Type>", {{u"<3600 bytes : Unsupported Type>", CellAlign::Left, 0, 0, true}}},
        {u"", {}},
        // A backslash quotes the next character: an escaped '<' never opens a tag.
        {u"a\\<20>b<C>", {{u"a\\<20>b", CellAlign::Center, 0, 0, true}}},
        {u"\\\\<20>x", {{u"\\\\", CellAlign::Left, 0, 200, false}, {u"x", CellAlign::Left, 200, 0, true}}},
        {u"\\\\\\<C>\\", {{u"\\\\\\<C>\\", CellAlign::Left, 0, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        const auto cells = LayoutMarkup(c.text);
        ASSERT_EQ(cells.size(), c.cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            const auto& [text, align, left, right, toEnd] = c.cells[i];
            EXPECT_EQ(cells[i].text, text);
            EXPECT_EQ(cells[i].align, align);
            EXPECT_EQ(cells[i].left, left);
            EXPECT_EQ(cells[i].toEnd, toEnd);
            // A cell that runs to the end has no right edge to compare; the 0 in the table only
            // fills the place.
            if (!toEnd) {
                EXPECT_EQ(cells[i].right, right);
            }
        }
    }
}

}  // namespace
}  // namespace vexor
