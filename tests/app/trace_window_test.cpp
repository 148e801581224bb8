// Trace from the root in the window: against the delegation hierarchy of scripts/trace-dns-fixture
// (127.0.0.61-66, its own hints file), and a silent root server of the test's own for the abort.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

#include "app/main_dialog.h"
#include "ui_test_support.h"

using namespace vexor;
using namespace vexor::app;

namespace {

const char* const kNobody = "127.0.0.93";  // a ticked server where nothing listens: never asked
const char* const kSilentRoot = "127.0.0.68";

}  // namespace

class TestTraceWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempResolvConf> resolv_;
    std::unique_ptr<CMainDialog> dialog_;
    test::DialogControls c_;
    QCheckBox* trace_ = nullptr;
    QLineEdit* hints_ = nullptr;

    void Open(const QString& name, const QString& hintsFile, const QString& timeout) {
        resolv_ = std::make_unique<test::TempResolvConf>(QStringList{kNobody});
        dialog_ = std::make_unique<CMainDialog>(resolv_->Options());
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        c_ = test::DialogControls(*dialog_);
        QVERIFY(c_.Complete());
        trace_ = dialog_->findChild<QCheckBox*>(QStringLiteral("traceCheck"));
        hints_ = dialog_->findChild<QLineEdit*>(QStringLiteral("rootHintsEdit"));
        QVERIFY(trace_ && hints_);
        c_.timeoutEdit->setText(timeout);
        c_.nameEdit->setText(name);
        test::TickType(c_.typeList, 0);  // A
        trace_->setChecked(true);
        hints_->setText(hintsFile);
    }
    QStringList Rows() const { return test::RowTexts(dialog_->Log()); }

private slots:
    void cleanup() { dialog_.reset(); }

    // The ticked server is not asked: every step goes down from the hints file's root servers,
    // each step's row followed by its report, then the summary.
    void tracesDownTheDelegations() {
        Open(QStringLiteral("www.deep.example.test"), QStringLiteral(VEXOR_TRACE_DATA_DIR "/root.hints"),
             QStringLiteral("2"));
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_COMPARE(c_.queryButton->text(), QStringLiteral("&Query"));
        const QStringList rows = Rows();
        QVERIFY(rows.filter(QStringLiteral("Sending query to")).isEmpty());
        QVERIFY(rows.filter(QString::fromLatin1(kNobody)).isEmpty());
        const int last = test::FindRow(dialog_->Log(), QStringLiteral("Step 5: zone deep.example.test., server "
                                                                       "ns1.deep.example.test. (127.0.0.66) over UDP"));
        QVERIFY(last > 0);
        QVERIFY(rows[last].endsWith(QStringLiteral(": answer")));
        QVERIFY(test::FindRow(dialog_->Log(), QStringLiteral("Response Code [0]"), last) > last);
        QVERIFY(test::FindRow(dialog_->Log(), QStringLiteral("Trace of www.deep.example.test A: . -> test. -> "
                                                              "example.test. -> deep.example.test.; 5 questions"),
                              last) > last);
    }

    // Abort stops a trace that waits for a silent root server at once, long before its time-out.
    void abortStopsTheTrace() {
        test::SilentServer silent(kSilentRoot);
        QVERIFY2(silent.Bound(), "binding UDP port 53 on 127.0.0.68 needs root");
        QTemporaryFile hints;
        QVERIFY(hints.open());
        hints.write(QByteArray(". NS s.root.lab.\ns.root.lab. A ") + kSilentRoot + "\n");
        hints.flush();
        Open(QStringLiteral("www.example.test"), hints.fileName(), QStringLiteral("60"));
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        // Take() reads the datagram once; the macro tests its condition again after it held.
        bool asked = false;
        QTRY_VERIFY((asked = asked || !silent.Take().isEmpty()));
        QCOMPARE(c_.queryButton->text(), QStringLiteral("&Abort"));
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_COMPARE(c_.queryButton->text(), QStringLiteral("&Query"));
        const QStringList rows = Rows();
        QCOMPARE(rows.filter(QStringLiteral("Operation aborted")).size(), 1);
        QVERIFY(!rows.filter(QStringLiteral("no answer (aborted)")).isEmpty());
        QVERIFY(rows.filter(QStringLiteral("Step 2")).isEmpty());
    }
};

QTEST_MAIN(TestTraceWindow)
#include "trace_window_test.moc"
