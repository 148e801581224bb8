// Names typed into the window that try to be more than text: the rows show each as one cell of
// text, the same text the command line shows (the table is shared with its tests).
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "../hostile_names.h"
#include "app/main_dialog.h"
#include "app/output_delegate.h"
#include "ui_test_support.h"

using namespace vexor;
using namespace vexor::app;

class TestHostileName : public QObject {
    Q_OBJECT

private slots:
    void rowsShowTheNameAsText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        for (const test::HostileName& h : test::kHostileNames) {
            if (h.onlyBytes) continue;  // typed text is always characters
            QTest::newRow(h.label) << QString::fromStdString(h.typed) << QString::fromUtf8(h.shown);
        }
    }
    void rowsShowTheNameAsText() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Nothing listens at 127.0.0.93: the query ends with its error row at once.
        test::TempResolvConf resolv({QStringLiteral("127.0.0.93")});
        CMainDialog dialog(resolv.Options());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        test::DialogControls c(dialog);
        QVERIFY(c.Complete());
        c.timeoutEdit->setText(QStringLiteral("1"));
        test::TickType(c.typeList, 0);  // A
        c.nameEdit->setText(typed);
        QCOMPARE(c.nameEdit->text(), typed);
        QTest::mouseClick(c.queryButton, Qt::LeftButton);
        QTRY_COMPARE(c.queryButton->text(), QStringLiteral("&Query"));

        const QStringList rows = test::RowTexts(dialog.Log());
        QVERIFY(rows.size() >= 2);
        const QString title = QStringLiteral("Resolving ") + shown + QStringLiteral("...");
        QCOMPARE(rows[0], title);
        // What the delegate paints: one cell with that text.
        const std::vector<CellGeometry> cells = COutputDelegate::CellRects(QRect(0, 0, 800, 16), title.toStdU16String());
        QCOMPARE(int(cells.size()), 1);
        QCOMPARE(cells[0].text, title);
        // The rows after it are the query's own: the question (when the name can be sent) and
        // the error, each without a character of the name outside its cells.
        for (const QString& row : rows.mid(1)) {
            for (QChar ch : row) QVERIFY2(ch.unicode() >= 0x20, qPrintable(row));
            QVERIFY2(!row.contains(QStringLiteral("Fake error row")) || row.contains(QStringLiteral("\\009Fake")),
                     qPrintable(row));
        }
    }
};

QTEST_MAIN(TestHostileName)
#include "hostile_name_test.moc"
