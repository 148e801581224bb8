// The output list: its model over the core log, the delegate's layout and painting, scrolling.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <thread>

#include "app/dump_list_ctrl.h"
#include "app/output_delegate.h"
#include "app/output_model.h"
#include "app/plain_tool_tip.h"
#include "ui_test_support.h"
#include "output/output_log.h"

using namespace vexor;
using namespace vexor::app;

namespace {

// A tag such as <20> ends the cell before it and gives that cell's width, so "Name" takes 20
// units. At 10 pixels a unit the later cells start at 200, 250, 300 and 360, the numbers the
// layout and painting tests expect. "Data" has no tag after it and runs on to the end of the
// label.
const char16_t* const kHeading = u"Name<20>Class<05>Type<05>TTL<06>Data";

// True when some pixel of the area has (about) the colour.
bool HasColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 40) {
    // QRect's bottom() and right() name the last pixel inside the rectangle, hence the <= in both
    // loops. An empty rectangle has bottom() above top(), so nothing is tested and the answer is
    // false.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // The coordinates must lie inside the image, so callers pass rectangles taken from the
            // same viewport that was grabbed.
            const QColor c = image.pixelColor(x, y);
            // The distance is the sum of the three channel differences. Against (237, 64, 48), a
            // pixel of (220, 70, 60) is 17 + 6 + 12 = 35 away and matches at the default 40.
            // Smoothed text needs such room because its edges blend with the background, while
            // solid lines are checked with 10.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

}  // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it, and again for
// every row of its _data slot. Each run therefore starts with an empty log and a new view. Show
// and AddRows sit above the slots section so that they are not taken for tests.
class TestOutputList : public QObject {
    Q_OBJECT

    std::unique_ptr<OutputLog> log_;
    // Declared after log_ because members are destroyed in reverse order: the view works on the
    // log and has to go first.
    std::unique_ptr<CDumpListCtrl> view_;

    // Brings the view to a state where row rectangles, clicks and grabs mean something, so tests
    // call it before visualRect or indexAt. A QVERIFY that fails in here records the failure but
    // returns from this helper only.
    void Show(int width = 600, int height = 300) {
        view_->resize(width, height);
        view_->show();
        view_->InitColumn();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }
    // Rows given as "kind|indent|text".
    void AddRows(const QStringList& rows) {
        // The text keeps any '|' of its own, because everything from the third field on is joined
        // again. "5|1|\t3 Questions" gives kind 5, indent 1 and the tabbed text; "0|0|" gives an
        // empty text of kind 0.
        for (const QString& r : rows) {
            const QStringList f = r.split(u'|');
            log_->AddText(LogKind(f[0].toInt()), f.mid(2).join(u'|').toStdU16String(), f[1].toInt());
        }
        // Flush puts the rows into the model at once, so callers can use row indexes without
        // running the event loop.
        view_->Flush();
    }

private slots:
    // The view is constructed on *log_, so the log has to exist first.
    void init() {
        log_ = std::make_unique<OutputLog>();
        view_ = std::make_unique<CDumpListCtrl>(*log_);
    }
    // Takes the pair down in the opposite order to init, so that the view is never left with a log
    // that is gone.
    void cleanup() {
        view_.reset();
        log_.reset();
    }

    void modelPassesTheModelTester() {
        auto* model = view_->OutputModel();
        // The tester listens to the model's signals and checks its consistency at every change
        // from here on. The QtTest mode turns a broken rule into a failure of this test.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        log_->AddOutput(LogTitle, u"Resolving %s...", u"a.test");
        {
            // The inner braces end the batch before the row count is awaited.
            OutputBatch batch(*log_);
            for (int i = 0; i < 30; ++i) log_->AddOutput(LogData, u"row %d", i);
        }
        // One title and 30 data rows make 31.
        QTRY_COMPARE(model->rowCount(), 31);
        // The clear and the next row are both written before the event loop runs, so the model has
        // to get from 31 rows to 1 from a single look at the log. A blank row takes no text but
        // still counts as a row.
        log_->Clear();
        log_->AddOutput(LogBlank, nullptr);
        QTRY_COMPARE(model->rowCount(), 1);
        std::thread writer([this] {
            // Each message holds a line feed and becomes two rows: 50 messages make 100, and the
            // blank row before them makes 101.
            for (int i = 0; i < 50; ++i) PrintMessage(*log_, LogProgress, u"line %d\nsecond", i);
        });
        // The main thread handles no events while it waits here, so PrintMessage must be able to
        // finish without an answer from it. The rows reach the model in the wait that follows.
        writer.join();
        QTRY_COMPARE(model->rowCount(), 101);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Output"));
    }

    // A batch of rows reaches the view as one insertion, never as a reset.
    void batchIsOneInsertion() {
        auto* model = view_->OutputModel();
        // The spies have to be connected before the first write, or an early insertion would go
        // uncounted.
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        {
            OutputBatch batch(*log_);
            for (int i = 0; i < 30; ++i) log_->AddOutput(LogData, u"row %d", i);
        }
        // One write with two line feeds becomes three rows, numbers 30 to 32. With the 30 rows of
        // the batch that makes 33, and one insertion from 0 to 32.
        log_->AddOutput(LogData, u"a\nb\nc");
        QTRY_COMPARE(model->rowCount(), 33);
        QCOMPARE(inserted.size(), 1);  // both writes arrived before the model was told
        QCOMPARE(inserted[0][1].toInt(), 0);
        QCOMPARE(inserted[0][2].toInt(), 32);
        QCOMPARE(reset.size(), 0);
        // Row 30 is "a" and row 31 is "b". The next check shows that a line split off from a
        // longer text keeps the kind of the whole write.
        QCOMPARE(model->data(model->index(31, 0)).toString(), QStringLiteral("b"));
        QCOMPARE(model->data(model->index(31, 0), COutputModel::KindRole).toInt(), int(LogData));
    }

    // A flood of small writes reaches the view in a few insertions, every row in order; a
    // write that comes alone afterwards is taken at once.
    void floodIsCoalesced() {
        Show(400, 200);
        auto* model = view_->OutputModel();
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QElapsedTimer elapsed;
        elapsed.start();
        int written = 0;
        // Events are processed after every write, which gives the model a chance to insert each
        // row by itself. The small number of insertions must therefore come from its own limit,
        // not from a busy event loop.
        while (elapsed.elapsed() < 250) {
            log_->AddOutput(LogData, u"%d", written++);
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(model->rowCount(), written);
        // The limit follows the model's own constant with 6 to spare, and a failure prints the
        // count that was reached.
        QVERIFY2(inserted.size() <= COutputModel::kUpdatesPerWindow + 6, qPrintable(QString::number(inserted.size())));
        // The first, middle and last rows show the order: a row's text is its own number, so a
        // lost or swapped row would shift them.
        for (int i : {0, written / 2, written - 1}) QCOMPARE(model->index(i, 0).data().toString(), QString::number(i));

        // Waits a little longer than one window, so that the updates of the flood no longer count
        // against the next write.
        QTest::qWait(COutputModel::kWindowMs + 20);
        inserted.clear();
        log_->AddOutput(LogData, u"alone");
        // One pass of the event loop has to be enough. A retrying check would hide a delay, which
        // is what this part looks for.
        QCoreApplication::processEvents();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model->rowCount(), written + 1);
    }

    // Here the main thread runs its event loop while the writer is still writing, so rows are
    // taken in during the flood and not only after it. Each row's text is its number, which makes
    // the order visible.
    void rowsFromAnotherThreadAreOrdered() {
        std::thread writer([this] {
            for (int i = 0; i < 500; ++i) PrintMessage(*log_, LogProgress, u"%d", i);
        });
        QTRY_COMPARE(view_->OutputModel()->rowCount(), 500);
        writer.join();
        for (int i : {0, 250, 499})
            QCOMPARE(view_->OutputModel()->index(i, 0).data().toString(), QString::number(i));
    }

    // Reply text shows as plain text and never as a tooltip.
    void replyTextIsPlain() {
        log_->AddText(LogData, u"<b>bold</b> &amp; <img src=x>", 0);
        view_->Flush();
        const QModelIndex index = view_->OutputModel()->index(0, 0);
        QCOMPARE(index.data().toString(), QStringLiteral("<b>bold</b> &amp; <img src=x>"));
        // Qt shows a valid string under this role as a tool tip by itself and treats text that
        // looks like mark-up as rich text. An invalid value keeps reply text out of that path.
        QVERIFY(!index.data(Qt::ToolTipRole).isValid());
        QVERIFY(!index.data(Qt::WhatsThisRole).isValid());
    }

    // Row 0 is data, row 1 blank and row 2 a heading. The flags are checked first, then real
    // clicks, since the selection depends on the view's mouse handling as well as on the model.
    void blankRowsCannotBeSelected() {
        log_->AddOutput(LogData, u"data");
        log_->AddOutput(LogBlank, nullptr);
        log_->AddOutput(LogHeading, kHeading);
        view_->Flush();
        Show();
        auto* model = view_->OutputModel();
        QVERIFY(!(model->flags(model->index(1, 0)) & Qt::ItemIsSelectable));
        QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsSelectable);

        // The click goes to the viewport because visualRect gives viewport coordinates.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->visualRect(model->index(1, 0)).center());
        QVERIFY(view_->selectionModel()->selectedIndexes().isEmpty());
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->visualRect(model->index(2, 0)).center());
        QCOMPARE(view_->selectionModel()->selectedIndexes(), QModelIndexList{model->index(2, 0)});
        // Clicking the blank row selects nothing; a plain click selects only the row clicked.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->visualRect(model->index(1, 0)).center());
        QVERIFY(!view_->selectionModel()->isSelected(model->index(1, 0)));
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->visualRect(model->index(0, 0)).center());
        QCOMPARE(view_->selectionModel()->selectedIndexes(), QModelIndexList{model->index(0, 0)});
    }

    // The edges are in pixels from the label's left edge, at 10 pixels for each unit in a tag.
    void cellLayout_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("lefts");   // cell left edges from the label's left edge
        QTest::addColumn<QList<int>>("rights");  // -1: runs to 2 pixels before the label's end
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("aligns");
        QTest::newRow("heading") << QString::fromUtf16(kHeading) << QList<int>{0, 200, 250, 300, 360}
                                 << QList<int>{200, 250, 300, 360, -1}
                                 << QStringList{"Name", "Class", "Type", "TTL", "Data"} << QList<int>{0, 0, 0, 0, 0};
        // A tag at the very start has no text before it: it moves the position to 200 but yields
        // no cell, so four cells are expected and not five.
        QTest::newRow("empty owner") << "<20>IN<05>A<05>60<06>192.0.2.1" << QList<int>{200, 250, 300, 360}
                                     << QList<int>{250, 300, 360, -1} << QStringList{"IN", "A", "60", "192.0.2.1"}
                                     << QList<int>{0, 0, 0, 0};
        // 36 is 20 + 5 + 5 + 6, the widths of the four cells before Data, so the text starts at
        // 360 under the Data column.
        QTest::newRow("continuation") << "<36>more" << QList<int>{360} << QList<int>{-1} << QStringList{"more"}
                                      << QList<int>{0};
        // An alignment letter applies to the cell it stands in: <C> gives "ab" the value 1 and <R>
        // gives "x" the value 2. Neither takes up width, so the first cell is 100 pixels wide from
        // <10> alone.
        QTest::newRow("centre before tag") << "ab<C><10>x<R>" << QList<int>{0, 100} << QList<int>{100, -1}
                                           << QStringList{"ab", "x"} << QList<int>{1, 2};
        // Tags are strict: a lower-case letter or a single digit is not one. The whole string
        // stays one cell and is shown as written.
        QTest::newRow("lower-case tag is text") << "<c>x<1>" << QList<int>{0} << QList<int>{-1}
                                                << QStringList{"<c>x<1>"} << QList<int>{0};
        // Text from a reply writes its '<' as "\\<": it never starts a tag, and the user sees it.
        QTest::newRow("escaped tag from a reply is text")
            << "a\\<20>b\\\\<20>IN" << QList<int>{0, 200} << QList<int>{200, -1}
            << QStringList{"a\\<20>b\\\\", "IN"} << QList<int>{0, 0};
    }
    void cellLayout() {
        QFETCH(QString, text);
        QFETCH(QList<int>, lefts);
        QFETCH(QList<int>, rights);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, aligns);
        // The label lies away from the origin so that a result measured from 0 instead of from the
        // label would fail.
        const QRect label(40, 10, 500, 18);
        const std::u16string u = text.toStdU16String();
        const std::vector<CellGeometry> cells = COutputDelegate::CellRects(label, u);
        QCOMPARE(int(cells.size()), lefts.size());
        for (int i = 0; i < lefts.size(); ++i) {
            const CellGeometry& c = cells[size_t(i)];
            QCOMPARE(c.cell.left() - label.left(), lefts[i]);
            // With this label of 500 pixels, -1 stands for 500 - 2 = 498.
            const int right = rights[i] < 0 ? label.width() - 2 : rights[i];
            // Left plus width is the edge where the next cell starts; QRect's right() would be one
            // less.
            QCOMPARE(c.cell.left() + c.cell.width() - label.left(), right);
            QCOMPARE(c.draw.left(), c.cell.left() + 1);  // text starts 3 more pixels in
            QCOMPARE(c.draw.top(), label.top());
            QCOMPARE(c.draw.height(), label.height());
            QCOMPARE(c.text, texts[i]);
            QCOMPARE(int(c.align), aligns[i]);
        }
    }

    // The heading row as painted: icon, blue text, an underline across each whole cell; the
    // error row in red; the blank row only background.
    void paintedRows() {
        // The four kinds land in rows 0 to 3, and the checks below address them by those numbers.
        // The last text starts with a tab, and its picture is looked for one level in.
        log_->AddOutput(LogHeading, kHeading);
        log_->AddOutput(LogError, u"DNS request timed-out");
        log_->AddOutput(LogBlank, nullptr);
        log_->AddOutput(LogData, u"\t1 Answers");
        view_->Flush();
        Show(700, 200);
        // The viewport is grabbed, not the whole view, so the rectangles from visualRect fit the
        // image without a shift for the header.
        const QImage image = view_->viewport()->grab().toImage();
        auto* model = view_->OutputModel();
        const OutputColors& colours = view_->Delegate()->Colors();

        const QRect headingRow = view_->visualRect(model->index(0, 0));
        const QRect label = COutputDelegate::LabelRect(headingRow, 0);
        const QColor headingColour = colours.text[LogHeading];
        // These are the left edges that the heading's tags give. The second sample lies 31 pixels
        // into the cell, still inside the narrowest one, which is 50 wide.
        for (int cellLeft : {0, 200, 250, 300, 360}) {
            // The underline runs from 1 pixel into each cell up to the next cell's edge.
            const int x0 = label.left() + cellLeft + 1;
            QVERIFY2(HasColour(image, QRect(x0, label.bottom(), 1, 1), headingColour, 10), qPrintable(QString::number(cellLeft)));
            QVERIFY(HasColour(image, QRect(x0 + 30, label.bottom(), 1, 1), headingColour, 10));
            // Text begins 4 pixels into the cell: nothing is drawn in the first 3 of them.
            QVERIFY(!HasColour(image, QRect(label.left() + cellLeft + 1, label.top(), 3, label.height() - 2), headingColour, 60));
            // The area leaves out the two lowest pixel lines, so that the underline can't pass for
            // text. The tolerance of 60 allows for smoothed letters.
            QVERIFY(HasColour(image, QRect(label.left() + cellLeft + 4, label.top(), 15, label.height() - 2), headingColour, 60));
        }
        // The heading's picture (a grey-edged sheet) sits in the icon rectangle.
        QVERIFY(HasColour(image, COutputDelegate::IconRect(headingRow, 0), QColor(110, 110, 110), 10));

        const QRect errorRow = view_->visualRect(model->index(1, 0));
        QVERIFY(HasColour(image, COutputDelegate::LabelRect(errorRow, 0), QColor(237, 64, 48), 60));

        const QRect blankRow = view_->visualRect(model->index(2, 0));
        const QColor blankBack = colours.background[LogBlank];
        // Every pixel must equal the background exactly, with no tolerance, so even a faint trace
        // of an icon or of text would fail.
        for (int y = blankRow.top(); y <= blankRow.bottom(); ++y)
            for (int x = blankRow.left(); x < blankRow.left() + 300; ++x) QCOMPARE(image.pixelColor(x, y), blankBack);

        // An indented row's icon moves one level (16 pixels) right.
        const QRect dataRow = view_->visualRect(model->index(3, 0));
        QCOMPARE(COutputDelegate::IconRect(dataRow, 1).left(), COutputDelegate::IconRect(dataRow, 0).left() + 16);
        // The icon's blue must be found one level in and be missing from the unindented place, so
        // an icon drawn at both would not pass.
        QVERIFY(HasColour(image, COutputDelegate::IconRect(dataRow, 1), QColor(86, 156, 230), 30));
        QVERIFY(!HasColour(image, COutputDelegate::IconRect(dataRow, 0), QColor(86, 156, 230), 30));
    }

    // Text wider than its cell is cut with an ellipsis and stays inside the cell.
    void longCellTextStaysInItsCell() {
        // The tag <05> gives the first cell 50 pixels, far less than this text needs.
        log_->AddText(LogError, u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW<05>next", 0);
        view_->Flush();
        Show(700, 120);
        const QImage image = view_->viewport()->grab().toImage();
        const QRect row = view_->visualRect(view_->OutputModel()->index(0, 0));
        const QRect label = COutputDelegate::LabelRect(row, 0);
        const QColor red(237, 64, 48);
        QVERIFY(HasColour(image, QRect(label.left() + 4, label.top(), 40, label.height()), red, 60));
        // This strip covers pixels 48 to 51 of the label, around the border between the cells at
        // 50. The first text must have ended before it, and "next" begins only at 50 + 4 = 54,
        // where the check after this one looks.
        QVERIFY(!HasColour(image, QRect(label.left() + 48, label.top(), 4, label.height()), red, 60));
        QVERIFY(HasColour(image, QRect(label.left() + 54, label.top(), 30, label.height()), red, 60));
    }

    // One row for each kind, naming the palette roles its text and background are taken from.
    void coloursComeFromThePalette_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("textRole");  // -1: the fixed error red
        QTest::addColumn<int>("backRole");
        QTest::newRow("blank") << int(LogBlank) << int(QPalette::WindowText) << int(QPalette::Base);
        QTest::newRow("title") << int(LogTitle) << int(QPalette::ButtonText) << int(QPalette::Button);
        QTest::newRow("progress") << int(LogProgress) << int(QPalette::Shadow) << int(QPalette::Base);
        QTest::newRow("error") << int(LogError) << -1 << int(QPalette::Base);
        QTest::newRow("heading") << int(LogHeading) << int(QPalette::Link) << int(QPalette::Base);
        QTest::newRow("data") << int(LogData) << int(QPalette::WindowText) << int(QPalette::Base);
    }
    void coloursComeFromThePalette() {
        QFETCH(int, kind);
        QFETCH(int, textRole);
        QFETCH(int, backRole);
        QPalette p;
        const QPalette::ColorRole roles[] = {QPalette::WindowText, QPalette::ButtonText, QPalette::Shadow,
                                             QPalette::Link,       QPalette::Base,       QPalette::Button};
        int n = 0;
        // Every role gets a red value of its own: WindowText 10, ButtonText 20, Shadow 30, Link
        // 40, Base 50 and Button 60. A kind that took the wrong role would then get a wrong
        // colour.
        for (QPalette::ColorRole r : roles) p.setColor(r, QColor(10 * ++n, 20, 30));
        const OutputColors c = OutputColors::FromPalette(p);
        QCOMPARE(c.text[size_t(kind)], textRole < 0 ? QColor(0xED, 0x40, 0x30) : p.color(QPalette::ColorRole(textRole)));
        QCOMPARE(c.background[size_t(kind)], p.color(QPalette::ColorRole(backRole)));
    }

    void scrollToLineMakesTheRowTheTopRow() {
        {
            OutputBatch batch(*log_);
            for (int i = 0; i < 1000; ++i) log_->AddOutput(LogData, u"row %d", i);
        }
        view_->Flush();
        Show(400, 200);
        auto* model = view_->OutputModel();
        view_->ScrollToLine(500);
        // The point lies 2 pixels below the viewport's top edge, so it hits whichever row is the
        // top one.
        QCOMPARE(view_->indexAt(QPoint(5, 2)).row(), 500);
        view_->ScrollToLine(500);  // already the top row: nothing moves
        QCOMPARE(view_->indexAt(QPoint(5, 2)).row(), 500);
        view_->ScrollToLine(3);
        QCOMPARE(view_->indexAt(QPoint(5, 2)).row(), 3);
        // Near the end the view stops at its last page.
        view_->ScrollToLine(998);
        // Only row 999 follows row 998, too little to fill the page, so 998 can't become the top
        // row. The last row must be wholly visible instead.
        QVERIFY(view_->indexAt(QPoint(5, 2)).row() < 998);
        QVERIFY(view_->viewport()->rect().contains(view_->visualRect(model->index(999, 0))));
    }

    // PrintMessage from another thread makes its row visible.
    void printMessageMakesItsRowVisible() {
        {
            // 300 rows are far more than 200 pixels can show, so the rows written later start out
            // of sight.
            OutputBatch batch(*log_);
            for (int i = 0; i < 300; ++i) log_->AddOutput(LogData, u"row %d", i);
        }
        view_->Flush();
        Show(400, 200);
        std::thread writer([this] { PrintMessage(*log_, LogProgress, u"first\nsecond\nthird"); });
        writer.join();
        auto* model = view_->OutputModel();
        QTRY_COMPARE(model->rowCount(), 303);
        // Rows 0 to 299 were there before, so the first line of the message is row 300. Scrolling
        // happens when the main thread handles its events, hence the retrying check.
        QTRY_VERIFY(view_->viewport()->rect().contains(view_->visualRect(model->index(300, 0))));
    }

    void resetView() {
        {
            OutputBatch batch(*log_);
            for (int i = 0; i < 200; ++i) log_->AddText(LogData, std::u16string(i % 7 == 0 ? 300 : 5, u'x'), 0);
        }
        view_->Flush();
        Show(300, 200);
        // A column much wider than the 300-pixel view gives the horizontal scroll bar a range.
        // Without one, setting it to 500 would have no effect and the check for 0 would prove
        // nothing.
        view_->setColumnWidth(0, 3000);
        view_->ScrollToLine(100);
        view_->horizontalScrollBar()->setValue(500);
        // With false, only the sideways position goes back to the start: the top row and the rows
        // themselves stay.
        view_->ResetView(false);
        QCOMPARE(view_->horizontalScrollBar()->value(), 0);
        QCOMPARE(view_->indexAt(QPoint(5, 2)).row(), 100);
        QCOMPARE(view_->OutputModel()->rowCount(), 200);

        log_->Clear();
        view_->ResetView(true);
        QTRY_COMPARE(view_->OutputModel()->rowCount(), 0);
        // The column fills the contents less the width of a vertical scroll bar, and this holds
        // even now, when the list is empty.
        QCOMPARE(view_->columnWidth(0),
                 view_->contentsRect().width() - view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_.get()));
        QVERIFY(!view_->isHeaderHidden());
        QCOMPARE(view_->header()->count(), 1);
    }

    // Ctrl+C puts the selected rows on the clipboard as plain text: cells padded to their
    // columns, indents as spaces, no mark-up, received control characters escaped, rows in log
    // order whatever order they were selected in.
    void copySelection_data() {
        QTest::addColumn<QStringList>("rows");  // kind|indent|text
        QTest::addColumn<QList<int>>("select");
        QTest::addColumn<QString>("clipboard");
        const QString heading = "4|0|Name<20>Class<05>Type<10>TTL<10>Data";
        // The tags count characters here: 20, 5, 10 and 10. "a.test" is padded to 20 and "IN" to
        // 5, so the data starts after 45 characters.
        QTest::newRow("data row") << QStringList{heading, "5|0|a.test<20>IN<05>A<10>60<10>192.0.2.1"} << QList<int>{1}
                                  << "a.test              IN   A         60        192.0.2.1\n";
        // "Class" fills its column: the column keeps a space after it, so the later ones move.
        QTest::newRow("heading") << QStringList{heading} << QList<int>{0} << "Name                Class Type      TTL       Data\n";
        // "Class" needs 5 characters and a space after it, so the column becomes 6 wide for both
        // rows and everything after it moves one place right. The same record copied alone keeps
        // the width of 5.
        QTest::newRow("heading and rows") << QStringList{heading, "5|0|a.test<20>IN<05>A<10>60<10>192.0.2.1"}
                                          << QList<int>{0, 1}
                                          << "Name                Class Type      TTL       Data\n"
                                             "a.test              IN    A         60        192.0.2.1\n";
        // Both texts are exactly 10 characters long and fill their columns, so each column grows
        // to 11 to keep the space between cells.
        QTest::newRow("longest type and TTL")
            << QStringList{"5|0|k.test<20>IN<05>OPENPGPKEY<10>4294967295<10>AAAA"} << QList<int>{0}
            << "k.test              IN   OPENPGPKEY 4294967295 AAAA\n";
        // One indent level becomes two spaces, and the tab itself is not copied.
        QTest::newRow("indented") << QStringList{"5|1|\t3 Questions"} << QList<int>{0} << "  3 Questions\n";
        // 45 is 20 + 5 + 10 + 10, the start of the Data column, so "two" comes to stand under
        // "one".
        QTest::newRow("continuation") << QStringList{"5|0|t.test<20>IN<05>TEXT<10>1<10>one", "5|0|<45>two"}
                                      << QList<int>{0, 1}
                                      << "t.test              IN   TEXT      1         one\n" + QString(45, ' ') + "two\n";
        // Row 2 is selected before row 0, yet "first" comes first. The unselected row between them
        // leaves no empty line.
        QTest::newRow("log order, gaps") << QStringList{"1|0|first", "2|0|second", "3|0|third"} << QList<int>{2, 0}
                                         << "first\nthird\n";
        // The escape character, 0x1b, is written as a backslash and three decimal digits, 027. The
        // backslash before <20> stays in the copy, just as the list shows it.
        QTest::newRow("mark-up-like and control characters")
            << QStringList{"5|0|a<b>\\<20>c\x1b[31m&amp;"} << QList<int>{0} << "a<b>\\<20>c\\027[31m&amp;\n";
        // The letter c is written as \x63 because it is a hex digit itself and would otherwise be
        // read as part of the escape before it. The last four bytes are one character that takes
        // two UTF-16 units, and the copy must not split it.
        QTest::newRow("beyond ASCII") << QStringList{QString::fromUtf8("5|0|b\xC3\xBC\x63her \xF0\x9F\x98\x80")}
                                      << QList<int>{0} << QString::fromUtf8("b\xC3\xBC\x63her \xF0\x9F\x98\x80\n");
    }
    void copySelection() {
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, select);
        QFETCH(QString, clipboard);
        AddRows(rows);
        Show();
        // Known text goes in first, so that a copy that does nothing can't pass on what an earlier
        // test left behind.
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        view_->setFocus();
        // Select without Clear adds each row to those already selected, in the order the test data
        // gives.
        for (int row : select)
            view_->selectionModel()->select(view_->OutputModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(view_.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    // Copied rows share their columns: a long owner moves Type, TTL and Data on every copied row,
    // the heading's included, so each starts at one column whatever the owner's length.
    void copiedColumnsLineUp() {
        // The name has 35 characters, so with the space after it the owner column is 36 wide
        // instead of 20. Class then starts at 36, Type at 42, TTL at 52 and Data at 62.
        const QString longOwner = QStringLiteral("a-very-long-owner-name.example.test");
        AddRows({"1|0|Resolving a.test...", "4|0|Name<20>Class<05>Type<10>TTL<10>Data",
                 "5|0|a.test<20>IN<05>A<10>60<10>192.0.2.1", "5|0|" + longOwner + "<20>IN<05>AAAA<10>3600<10>2001:db8::1",
                 "5|0|t.test<20>IN<05>TXT<10>1<10>one", "5|0|<45>two"});
        Show();
        view_->setFocus();
        QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view_.get(), Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(u'\n');
        QCOMPARE(lines.size(), 7);  // six rows, then the text after the last line feed
        QCOMPARE(lines[1], QStringLiteral("Name                                Class Type      TTL       Data"));
        QCOMPARE(lines[3], longOwner + QStringLiteral(" IN    AAAA      3600      2001:db8::1"));
        // Each column starts where the heading's does, on every record.
        for (const auto& [column, heading] : {std::pair{1, "Class"}, {2, "Type"}, {3, "TTL"}, {4, "Data"}}) {
            const qsizetype at = lines[1].indexOf(QLatin1String(heading));
            for (int row : {2, 3, 4}) {
                // Dropping the empty parts between padding spaces leaves one entry for each cell,
                // which works because no cell of these records contains a space.
                const QStringList cells = lines[row].split(u' ', Qt::SkipEmptyParts);
                // The search includes the space before the cell, so that a short value such as "A"
                // or "1" is found at the start of a cell and not inside another text. Adding 1
                // steps over that space.
                QCOMPARE(lines[row].indexOf(u' ' + cells[column]) + 1, at);
            }
        }
        // The continuation row asks for 45 but has to follow the widened columns to 62.
        QCOMPARE(lines[5].indexOf(QLatin1String("two")), lines[1].indexOf(QLatin1String("Data")));

        // Copy All lays the rows out the same way.
        view_->copyAllAction->trigger();
        QCOMPARE(QApplication::clipboard()->text().split(u'\n'), lines);
    }

    // Click, Shift+click, Ctrl+click and Ctrl+A select several rows; blank rows never.
    void selectSeveralRows() {
        // Row 2 is the blank one; it must be missing from every selection below.
        AddRows({"1|0|title", "2|0|progress", "0|0|", "5|0|data", "5|0|more", "3|0|error"});
        Show();
        auto click = [this](int row, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(view_->viewport(), Qt::LeftButton, mods,
                              view_->visualRect(view_->OutputModel()->index(row, 0)).center());
        };
        click(1, {});
        // The range runs from the row clicked last, 1, to 4. Row 2 lies inside it and is passed
        // over. SelectedRows gives the numbers in ascending order, whatever the order of the
        // clicks.
        click(4, Qt::ShiftModifier);
        QCOMPARE(view_->SelectedRows(), (std::vector<int>{1, 3, 4}));
        // Ctrl+click turns one row on or off and leaves the rest: it adds row 0 here and takes row
        // 3 out below.
        click(0, Qt::ControlModifier);
        QCOMPARE(view_->SelectedRows(), (std::vector<int>{0, 1, 3, 4}));
        click(3, Qt::ControlModifier);
        QCOMPARE(view_->SelectedRows(), (std::vector<int>{0, 1, 4}));
        QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view_->SelectedRows(), (std::vector<int>{0, 1, 3, 4, 5}));
    }

    // The context menu's commands, what each does, and when they can be chosen.
    void contextMenu() {
        // The caller owns the menu. The test builds a new one before each group of checks on the
        // actions, so the states are those a user would meet on opening the menu at that point.
        std::unique_ptr<QMenu> empty(view_->CreateContextMenu());
        QStringList texts;
        for (QAction* a : empty->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(texts, (QStringList{"Copy", "Copy All", "Select All", "-", "Save Report...", "-", "Clear Output"}));
        QVERIFY(!view_->copyAction->isEnabled());
        QVERIFY(!view_->copyAllAction->isEnabled());
        QVERIFY(!view_->saveReportAction->isEnabled());

        AddRows({"1|0|Resolving a.test...", "0|0|", "5|1|\t1 Answers"});
        Show();
        std::unique_ptr<QMenu> some(view_->CreateContextMenu());
        QVERIFY(!view_->copyAction->isEnabled());  // nothing selected
        QVERIFY(view_->copyAllAction->isEnabled());
        view_->selectAllAction->trigger();
        QCOMPARE(view_->SelectedRows(), (std::vector<int>{0, 2}));
        std::unique_ptr<QMenu> selected(view_->CreateContextMenu());
        QVERIFY(view_->copyAction->isEnabled());
        view_->copyAction->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Resolving a.test...\n  1 Answers\n"));
        view_->copyAllAction->trigger();
        // Copy All keeps the blank row as an empty line, while Copy leaves it out because it can't
        // be selected.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Resolving a.test...\n\n  1 Answers\n"));
        view_->clearOutputAction->trigger();
        QCOMPARE(log_->Size(), size_t(0));
        // No retry here: the model must be empty by the time the command returns.
        QCOMPARE(view_->OutputModel()->rowCount(), 0);
    }

    // Save writes one line naming the program, its version, the local date and time (ISO 8601
    // with the offset) and the servers the rows name, then the whole log as the clipboard text,
    // UTF-8, replacing the file whole; a failed save says why and leaves no file.
    void saveReport() {
        AddRows({"1|0|Resolving b\u00FCcher.test...", "2|0|Sending query to 127.0.0.77 (32 bytes)...",
                 "3|0|Failed to receive the answer: Connection refused",
                 "2|0|Sending query to tls://127.0.0.17:853 (128 bytes)...", "0|0|",
                 "4|0|Name<20>Class<05>Type<10>TTL<10>Data"});
        QTemporaryDir dir;
        const QString path = dir.filePath("report.txt");
        {
            // The old file is longer than the report, so writing over it without cutting it off
            // would leave x's at the end and fail the comparison below.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4096, 'x'));
        }
        QSignalSpy saved(view_.get(), &CDumpListCtrl::reportSaved);
        const QDateTime before = QDateTime::currentDateTime();
        view_->SaveReportTo(path);
        // The test waits for the signal and opens the file only afterwards, so the save may finish
        // after SaveReportTo has returned. The signal's second argument is the error text, empty
        // on success.
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved[0][1].toString(), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const qsizetype lineEnd = text.indexOf('\n');
        QVERIFY(lineEnd > 0);
        const QString header = QString::fromUtf8(text.left(lineEnd));
        const QRegularExpression form(QStringLiteral("^Vexor " VEXOR_VERSION
                                                     ", (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d), "
                                                     "servers: 127\\.0\\.0\\.77, tls://127\\.0\\.0\\.17:853$"));
        const QRegularExpressionMatch match = form.match(header);
        QVERIFY2(match.hasMatch(), qPrintable(header));
        const QDateTime when = QDateTime::fromString(match.captured(1), Qt::ISODate);
        QVERIFY(when.isValid());
        QVERIFY(std::abs(when.secsTo(before)) <= 60);
        // The same moment written in UTC would pass the check on the time alone; comparing the
        // offsets shows that local time was used.
        QCOMPARE(when.offsetFromUtc(), before.offsetFromUtc());
        // The literal is split after \xBC because the c that follows is a hex digit and would be
        // read into the escape.
        QCOMPARE(text.mid(lineEnd + 1),
                 QByteArray("Resolving b\xC3\xBC" "cher.test...\nSending query to 127.0.0.77 (32 bytes)...\n"
                            "Failed to receive the answer: Connection refused\n"
                            "Sending query to tls://127.0.0.17:853 (128 bytes)...\n\n"
                            "Name                Class Type      TTL       Data\n"));
        // Hidden files are listed too, so a temporary file left over from the save would be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"});

        // The catcher has to exist before the save that fails, so that it can take the message
        // box. Created only now, it counts none from the save that worked.
        test::MessageBoxCatcher box;
        const QString missing = dir.filePath("no-such-folder/report.txt");
        // The folder doesn't exist, so the file can't be created. The failure must show up three
        // ways: an error text in the signal, a message box that names the path, and no file.
        view_->SaveReportTo(missing);
        QTRY_COMPARE(saved.size(), 2);
        QVERIFY(!saved[1][1].toString().isEmpty());
        QTRY_COMPARE(box.count, 1);
        QCOMPARE(box.title, QStringLiteral("Vexor"));
        QVERIFY(box.text.contains(missing));
        QVERIFY(!QFile::exists(missing));
    }

    // A cell that cuts its text offers the whole text; one that shows it all offers none. The
    // Type and TTL cells show the longest mnemonic and a 10-digit TTL whole.
    void cutCellText_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("whole");  // empty: not cut
        // 40 letters and the 14 characters of the ending make 54, too many for the owner cell's
        // 200 pixels.
        const QString longName = QString(40, 'n') + ".example.test.";
        QTest::newRow("long owner name") << longName + "<20>IN<05>A<10>60<10>192.0.2.1" << 0 << longName;
        QTest::newRow("short owner name") << "a.test<20>IN<05>A<10>60<10>192.0.2.1" << 0 << "";
        QTest::newRow("OPENPGPKEY") << "a.test<20>IN<05>OPENPGPKEY<10>60<10>AAAA" << 2 << "";
        QTest::newRow("CDNSKEY") << "a.test<20>IN<05>CDNSKEY<10>60<10>AAAA" << 2 << "";
        QTest::newRow("10-digit TTL") << "a.test<20>IN<05>A<10>4294967295<10>AAAA" << 3 << "";
        const QString key = QString(300, 'K');
        QTest::newRow("long data") << "a.test<20>IN<05>DNSKEY<10>60<10>" + key << 4 << key;
        // This text has no tags, so it forms a single cell that runs to the end of the label. It
        // shows that the offer is not limited to records with columns.
        const QString rcode = "Response Code [5]: " + QString(60, 'r') + " refused";
        QTest::newRow("long response-code text") << rcode << 0 << rcode;
    }
    void cutCellText() {
        QFETCH(QString, row);
        QFETCH(int, cell);
        QFETCH(QString, whole);
        log_->AddText(LogData, row.toStdU16String(), 0);
        view_->Flush();
        // The width matters: the last cell ends with the label, so a much wider view could show
        // the long texts whole.
        Show(500, 120);
        const QRect rowRect = view_->visualRect(view_->OutputModel()->index(0, 0));
        const QString text = row;
        // Works out the cells from the row's own rectangle at indent 0, the indent the row was
        // added with, so that the centre of a cell is a point really inside it on screen.
        const auto cells = COutputDelegate::CellRects(
            COutputDelegate::LabelRect(rowRect, 0),
            std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
        QVERIFY(cell < int(cells.size()));
        QCOMPARE(view_->CutCellText(cells[size_t(cell)].cell.center()), whole);
    }

    // The tool tip shows the text as it is, never as mark-up, and breaks long lines.
    void toolTipIsPlainText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("mark-up") << "<b>bold</b> &amp; <img src=x>" << QStringList{"<b>bold</b> &amp; <img src=x>"};
        // Without a space the text is cut at the limit: 170 characters make lines of 80, 80 and
        // 10.
        QTest::newRow("long, no space") << QString(170, 'A') << QStringList{QString(80, 'A'), QString(80, 'A'), QString(10, 'A')};
        // 101 characters exceed the limit of 80, so the line breaks at the space, and that space
        // is dropped.
        QTest::newRow("long, spaces") << QString(50, 'a') + " " + QString(50, 'b') << QStringList{QString(50, 'a'), QString(50, 'b')};
        // HTML normally folds a run of spaces into one, so PlainToolTip has to protect both of
        // them.
        QTest::newRow("spaces kept") << "a  b" << QStringList{"a  b"};
    }
    void toolTipIsPlainText() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(ToolTipLines(text, 80), lines);
        QTextDocument shown;
        // Reading the result as HTML and asking for its plain text gives what a user would see.
        // Mark-up that had not been escaped would vanish here, and the comparison would fail.
        shown.setHtml(PlainToolTip(text, 80));
        QCOMPARE(shown.toPlainText(), lines.join(u'\n'));
    }
};

QTEST_MAIN(TestOutputList)
#include "output_list_test.moc"
