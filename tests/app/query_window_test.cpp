// Queries from the window: against the real DNS fixture on 127.0.0.77 (www.vexor.test A
// 192.0.2.80) and against silent servers of the test's own, for the time-out and abort.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include <QSpinBox>
#include <QTemporaryDir>

#include "app/dump_list_ctrl.h"
#include "app/latency_pane.h"
#include "app/main_dialog.h"
#include "ui_test_support.h"

using namespace vexor;
using namespace vexor::app;

namespace {

const char* const kFixture = "127.0.0.77";
const char* const kSilent1 = "127.0.0.91";
const char* const kSilent2 = "127.0.0.92";
const char* const kNobody = "127.0.0.93";  // nothing listens there

// The fixture serves on ::1 too where loopback has IPv6.
bool LoopbackHasIPv6() {
    const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

}  // namespace

class TestQueryWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempResolvConf> resolv_;
    std::unique_ptr<CMainDialog> dialog_;
    test::DialogControls c_;
    std::unique_ptr<test::SilentServer> silent1_;
    std::unique_ptr<test::SilentServer> silent2_;

    void Open(const QStringList& servers, const QString& timeout) {
        resolv_ = std::make_unique<test::TempResolvConf>(servers);
        dialog_ = std::make_unique<CMainDialog>(resolv_->Options());
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        c_ = test::DialogControls(*dialog_);
        QVERIFY(c_.Complete());
        c_.timeoutEdit->setText(timeout);
        c_.nameEdit->setText("www.vexor.test");
        test::TickType(c_.typeList, 0);  // A
    }
    QString Caption() const { return c_.queryButton->text(); }
    bool Busy() const { return dialog_->testAttribute(Qt::WA_SetCursor) && dialog_->cursor().shape() == Qt::BusyCursor; }
    int Find(const QString& prefix, int from = 0) { return test::FindRow(dialog_->Log(), prefix, from); }
    int TopRow() const { return c_.outputList->indexAt(QPoint(5, 2)).row(); }

private slots:
    void initTestCase() {
        silent1_ = std::make_unique<test::SilentServer>(kSilent1);
        silent2_ = std::make_unique<test::SilentServer>(kSilent2);
        QVERIFY2(silent1_->Bound() && silent2_->Bound(), "binding UDP port 53 on 127.0.0.9x needs root");
    }
    void cleanup() { dialog_.reset(); }

    // Spaces and tabs around the name go; an address typed with Reverse Lookup "No" asks the PTR
    // of its reverse name, whatever types are ticked.
    void addressAsksItsPointer_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reverse");
        QTest::newRow("IPv4") << " \t192.0.2.80  " << "80.2.0.192.in-addr.arpa.";
        QTest::newRow("IPv6") << "2001:db8::1\t" << "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa.";
    }
    void addressAsksItsPointer() {
        QFETCH(QString, typed);
        QFETCH(QString, reverse);
        QByteArray qname;  // the reverse name in wire form
        for (const QString& label : reverse.split(QLatin1Char('.'), Qt::SkipEmptyParts))
            qname += char(label.size()) + label.toLatin1();
        while (!silent1_->Take().isEmpty()) {
        }
        Open({kSilent1}, "5");
        test::TickType(c_.typeList, 7);  // MX beside A: neither is asked
        c_.nameEdit->setText(typed);
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY(Find(QStringLiteral("Sending query to 127.0.0.91")) >= 0);
        QTest::keyClick(c_.outputList, Qt::Key_Escape);
        QTRY_COMPARE(Caption(), QStringLiteral("&Query"));
        QVERIFY(test::RowTexts(dialog_->Log()).value(0).startsWith(QStringLiteral("Resolving ") + reverse));
        const QByteArray sent = silent1_->Take();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.mid(4, 2), QByteArray("\x00\x01", 2));  // one question
        QCOMPARE(sent.mid(12, qname.size() + 1), qname + '\0');
        QCOMPARE(sent.mid(12 + qname.size() + 1, 4), QByteArray("\x00\x0c\x00\x01", 4));  // PTR IN
        QVERIFY(silent1_->Take().isEmpty());  // one message only, though two types are ticked
    }

    // The first server is silent and times out, the second (the fixture) answers: the rows in
    // the log, and the caption and cursor before, during and after.
    void fullQueryAfterATimeOut() {
        Open({kSilent1, kFixture}, "1");
        QCOMPARE(Caption(), QStringLiteral("&Query"));
        QVERIFY(!Busy());
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_COMPARE(Caption(), QStringLiteral("&Abort"));
        QTRY_VERIFY(Find(QStringLiteral("Sending query to 127.0.0.91")) >= 0);
        QTRY_VERIFY(Busy());  // the window keeps serving events while the server is silent
        QTRY_COMPARE_WITH_TIMEOUT(Caption(), QStringLiteral("&Query"), 10000);
        QVERIFY(!Busy());
        QVERIFY(!dialog_->QueryRunning());

        const QStringList rows = test::RowTexts(dialog_->Log());
        QCOMPARE(rows.value(0), QStringLiteral("Resolving www.vexor.test..."));
        QCOMPARE(rows.value(1), QStringLiteral("Question: www.vexor.test. IN A"));
        QCOMPARE(rows.value(2), QStringLiteral("Sending query to 127.0.0.91 (32 bytes)..."));
        QCOMPARE(rows.value(3), QStringLiteral("DNS request timed-out"));
        QCOMPARE(rows.value(4), QStringLiteral("Sending query to 127.0.0.77 (32 bytes)..."));
        QVERIFY(rows.value(5).contains(QStringLiteral("bytes received in")));
        QVERIFY(Find(QStringLiteral("Response Code")) > 5);
        QVERIFY(rows.filter(QStringLiteral("192.0.2.80")).size() == 1);
        QCOMPARE(dialog_->Log().Row(3).kind, int(LogError));
        // Every row reached the view, and the title row is the top row.
        QCOMPARE(c_.outputList->model()->rowCount(), rows.size());
        QCOMPARE(dialog_->FirstLine(), 0);
        QCOMPARE(TopRow(), 0);
    }

    // "Ask every ticked server": every server at once, its report in list order though the silent
    // one ends last, the comparison's rows, and the chart's window with a bar per server, which
    // saves as a PNG file.
    void compareEveryTickedServer() {
        Open({kSilent1, kFixture, kNobody}, "1");
        auto* compare = dialog_->findChild<QCheckBox*>(QStringLiteral("compareCheck"));
        auto* repeat = dialog_->findChild<QSpinBox*>(QStringLiteral("repeatSpin"));
        QVERIFY(compare && repeat);
        QCOMPARE(compare->isChecked(), false);  // the default stays: in order until one answers
        QCOMPARE(repeat->value(), 1);
        QTest::mouseClick(compare, Qt::LeftButton, {}, QPoint(4, compare->height() / 2));
        QVERIFY(compare->isChecked());
        repeat->setValue(3);
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_COMPARE(Caption(), QStringLiteral("&Abort"));
        QTRY_COMPARE_WITH_TIMEOUT(Caption(), QStringLiteral("&Query"), 10000);

        const int silent = Find(QStringLiteral("Sending query to 127.0.0.91"));
        const int fixture = Find(QStringLiteral("Sending query to 127.0.0.77"));
        const int nobody = Find(QStringLiteral("Sending query to 127.0.0.93"));
        QVERIFY(silent >= 0 && silent < fixture && fixture < nobody);
        QCOMPARE(Find(QStringLiteral("DNS request timed-out")), silent + 1);
        QVERIFY(Find(QStringLiteral("Comparison of www.vexor.test IN A: 1 of 3 servers answered, they agree")) > nobody);
        QVERIFY(Find(QStringLiteral("127.0.0.77<30>UDP<10>answered<10>NOERROR<10>")) > nobody);

        CLatencyPane* pane = dialog_->LatencyPane();
        QVERIFY(pane);
        QTRY_VERIFY(pane->isVisible());
        QTRY_COMPARE(pane->Chart()->Sections().size(), size_t(1));
        const std::vector<LatencyBar>& bars = pane->Chart()->Sections()[0].bars;
        QCOMPARE(bars.size(), size_t(3));
        QCOMPARE(bars[0].server, QStringLiteral("127.0.0.91"));
        QCOMPARE(bars[0].answered, false);
        QCOMPARE(bars[0].status, QStringLiteral("timed out"));
        QCOMPARE(bars[1].answered, true);
        QCOMPARE(bars[1].samples, 3);
        QVERIFY(bars[1].fastest <= bars[1].median && bars[1].median <= bars[1].slowest);
        QCOMPARE(bars[2].status, QStringLiteral("failed"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("latency.png"));
        QSignalSpy saved(pane, &CLatencyPane::chartSaved);
        pane->SaveChartTo(path);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved[0][1].toString(), QString());
        QImage image(path);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), pane->Chart()->Render().width());

        // A plain query afterwards asks in order again; the chart is emptied for the next run.
        QTest::mouseClick(compare, Qt::LeftButton, {}, QPoint(4, compare->height() / 2));
        QVERIFY(!compare->isChecked());
        c_.clearOutputCheck->setChecked(true);
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Caption(), QStringLiteral("&Query"), 10000);
        QCOMPARE(Find(QStringLiteral("Comparison of ")), -1);
        QCOMPARE(Find(QStringLiteral("Sending query to 127.0.0.93")), -1);  // the fixture answered first
        QVERIFY(pane->Chart()->Sections().empty());
        QVERIFY(!pane->isVisible());
    }

    // Escape stops a comparison at once, each silent server's long time-out notwithstanding.
    void escapeAbortsAComparison() {
        Open({kSilent1, kSilent2}, "60");
        while (!silent1_->Take().isEmpty() || !silent2_->Take().isEmpty()) {
        }
        dialog_->findChild<QCheckBox*>(QStringLiteral("compareCheck"))->setChecked(true);
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        // Both have their query: they are asked at once. (Take empties the socket, so the result is kept.)
        bool asked1 = false, asked2 = false;
        QTRY_VERIFY((asked1 = asked1 || !silent1_->Take().isEmpty()) && (asked2 = asked2 || !silent2_->Take().isEmpty()));
        QTest::keyClick(c_.outputList, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(Caption(), QStringLiteral("&Query"), 5000);
        const QStringList rows = test::RowTexts(dialog_->Log());
        QCOMPARE(rows.filter(QStringLiteral("Operation aborted")).size(), 2);
        QCOMPARE(rows.filter(QStringLiteral("DNS request timed-out")).size(), 0);
    }

    // A system server on ::1 is asked over IPv6 after a silent IPv4 one, and its answer is read.
    void ipv6Server() {
        if (!LoopbackHasIPv6()) QSKIP("no ::1 on this machine");
        Open({kSilent1, QStringLiteral("::1")}, "1");
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog_->QueryRunning() && Caption() == "&Query", 10000);
        const QStringList rows = test::RowTexts(dialog_->Log());
        QCOMPARE(rows.value(1), QStringLiteral("Question: www.vexor.test. IN A"));
        QCOMPARE(rows.value(2), QStringLiteral("Sending query to 127.0.0.91 (32 bytes)..."));
        QCOMPARE(rows.value(3), QStringLiteral("DNS request timed-out"));
        QCOMPARE(rows.value(4), QStringLiteral("Sending query to ::1 (32 bytes)..."));
        QVERIFY(rows.value(5).contains(QStringLiteral("bytes received in")));
        QCOMPARE(rows.filter(QStringLiteral("192.0.2.80")).size(), 1);
    }

    // Without clearing, a second query appends its rows and its title row becomes the top row.
    void secondQueryWithAndWithoutClearing() {
        Open({kFixture}, "2");
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY(!dialog_->QueryRunning() && Caption() == "&Query");
        const int firstCount = int(dialog_->Log().Size());
        QVERIFY(firstCount > 20);

        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_COMPARE(dialog_->FirstLine(), firstCount);
        QTRY_COMPARE(int(dialog_->Log().Size()), 2 * firstCount);
        QTRY_COMPARE(TopRow(), firstCount);

        c_.clearOutputCheck->setChecked(true);
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_COMPARE(c_.outputList->model()->rowCount(), firstCount);
        QTRY_COMPARE(Caption(), QStringLiteral("&Query"));
        QCOMPARE(dialog_->FirstLine(), 0);
        QCOMPARE(test::RowTexts(dialog_->Log()).value(0), QStringLiteral("Resolving www.vexor.test..."));
    }

    void onePerType() {
        Open({kFixture}, "2");
        test::TickType(c_.typeList, 3);  // NS
        c_.onePerTypeCheck->setChecked(true);
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY(!dialog_->QueryRunning() && Caption() == "&Query");
        // One message per type: the server is asked twice.
        QVERIFY(Find(QStringLiteral("Sending query to 127.0.0.77")) >= 0);
        QVERIFY(Find(QStringLiteral("Sending query to 127.0.0.77"), Find(QStringLiteral("Sending query")) + 1) > 0);
    }

    // A row of the "Newer" group asks for its type, and the answer shows in zone-file form.
    void newerTypeRow() {
        Open({kFixture}, "2");
        test::TickType(c_.typeList, 0, false);
        const QModelIndex https = test::TypeRow(c_.typeList, 71);
        QCOMPARE(https.data().toString(), QStringLiteral("HTTPS"));
        QCOMPARE(https.parent().data().toString(), QStringLiteral("Newer"));
        test::TickType(c_.typeList, 71);
        c_.nameEdit->setText("https.types.vexor.test");
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY(!dialog_->QueryRunning() && Caption() == "&Query");
        QVERIFY(Find(QStringLiteral("https.types.vexor.test<20>IN<05>HTTPS<10>3600<10>1 . alpn=h3,h2 port=8443 "
                                    "ipv4hint=192.0.2.1,192.0.2.2 ech=AQID ipv6hint=2001:db8::1")) >= 0);
    }

    // The two transport boxes: a truncated answer is completed over TCP unless the retry box is
    // unticked; with the EDNS box the answer comes whole over UDP, with DNSSEC records asked for.
    void transportOptions_data() {
        QTest::addColumn<bool>("retry");
        QTest::addColumn<bool>("edns");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString address = QStringLiteral("a35.large.vexor.test<20>IN<05>A<10>3600<10>198.51.100.35");
        const QString opt = QStringLiteral("<20><05>OPT<10><10>UDP payload size: 1232, extended RCODE: 0, version: 0, "
                                           "DNSSEC OK: Yes");
        QTest::newRow("start state") << true << false
                                     << QStringList{"Truncated, retrying over TCP...", "Truncation: Yes", address}
                                     << QStringList{opt};
        QTest::newRow("retry off") << false << false << QStringList{"Truncation: Yes"}
                                   << QStringList{"Truncated, retrying over TCP...", address};
        QTest::newRow("EDNS") << true << true
                              << QStringList{"Sending query to 127.0.0.77 (49 bytes)...", "Authenticated Data: No", opt,
                                             address}
                              << QStringList{"Truncated, retrying over TCP...", "Truncation: Yes"};
    }
    void transportOptions() {
        QFETCH(bool, retry);
        QFETCH(bool, edns);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Open({kFixture}, "5");
        c_.nameEdit->setText("a35.large.vexor.test");
        if (!retry) QTest::keyClick(dialog_.get(), Qt::Key_W, Qt::AltModifier);
        if (edns) QTest::keyClick(dialog_.get(), Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(c_.tcpRetryCheck->isChecked(), retry);
        QTRY_COMPARE(c_.ednsCheck->isChecked(), edns);
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY(!dialog_->QueryRunning() && Caption() == "&Query");
        for (const QString& row : present) QVERIFY2(Find(row) >= 0, qPrintable(row));
        for (const QString& row : absent) QVERIFY2(Find(row) < 0, qPrintable(row));
    }

    // AXFR and IXFR ticked in the picker are asked as zone transfers; the IXFR serial box is
    // usable only while IXFR is ticked, and its serial goes into the request.
    void zoneTransfers() {
        Open({kFixture}, "5");
        QLineEdit* serial = dialog_->findChild<QLineEdit*>(QStringLiteral("ixfrSerialEdit"));
        QVERIFY(serial != nullptr);
        QVERIFY(!serial->isEnabled());
        test::TickType(c_.typeList, 0, false);  // A
        c_.nameEdit->setText(QStringLiteral("ixfr.test"));
        c_.typeList->model()->setData(test::TypeRowOfCode(c_.typeList, 251), Qt::Checked, Qt::CheckStateRole);
        QTRY_VERIFY(serial->isEnabled());
        serial->setText(QStringLiteral("1"));
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY(!dialog_->QueryRunning() && Caption() == "&Query");
        QVERIFY(Find(QStringLiteral("Question: ixfr.test. IN IXFR")) >= 0);
        QVERIFY(Find(QStringLiteral("Transfer of 8 records in 1 message, ")) >= 0);

        c_.typeList->model()->setData(test::TypeRowOfCode(c_.typeList, 251), Qt::Unchecked, Qt::CheckStateRole);
        QTRY_VERIFY(!serial->isEnabled());
        c_.typeList->model()->setData(test::TypeRowOfCode(c_.typeList, 252), Qt::Checked, Qt::CheckStateRole);
        c_.nameEdit->setText(QStringLiteral("vexor.test"));
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY(!dialog_->QueryRunning() && Caption() == "&Query");
        QVERIFY(Find(QStringLiteral("Transfer of 73 records in 1 message, ")) >= 0);
    }

    // Pressing the button again while a server is waited for stops the query at once; no
    // further server is asked.
    void abort() {
        Open({kSilent1, kFixture}, "60");
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY(Find(QStringLiteral("Sending query to 127.0.0.91")) >= 0);
        QTRY_COMPARE(Caption(), QStringLiteral("&Abort"));
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_COMPARE(Caption(), QStringLiteral("&Query"));
        const QStringList rows = test::RowTexts(dialog_->Log());
        QCOMPARE(rows.last(), QStringLiteral("Operation aborted"));
        QCOMPARE(Find(QStringLiteral("Sending query to 127.0.0.77")), -1);
        QVERIFY(!Busy());
    }

    // The time-out box is read anew for each server: a change made while the first server is
    // waited for applies to the second.
    void timeoutIsReadForEachServer() {
        Open({kSilent1, kSilent2}, "2");
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY(Find(QStringLiteral("Sending query to 127.0.0.91")) >= 0);
        c_.timeoutEdit->setText("60");
        QTRY_VERIFY_WITH_TIMEOUT(Find(QStringLiteral("Sending query to 127.0.0.92")) >= 0, 8000);
        QCOMPARE(test::RowTexts(dialog_->Log()).filter(QStringLiteral("DNS request timed-out")).size(), 1);
        QTest::qWait(2500);  // longer than the first server's time-out
        QCOMPARE(test::RowTexts(dialog_->Log()).filter(QStringLiteral("DNS request timed-out")).size(), 1);
        QVERIFY(dialog_->QueryRunning());
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_COMPARE(test::RowTexts(dialog_->Log()).last(), QStringLiteral("Operation aborted"));
    }

    // Closing the window while a silent server is waited for (time-out 99 s) ends at once.
    void closingDuringAQueryStopsIt() {
        Open({kSilent1}, "99");
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_VERIFY(Find(QStringLiteral("Sending query to 127.0.0.91")) >= 0);
        QVERIFY(dialog_->QueryRunning());
        QElapsedTimer elapsed;
        elapsed.start();
        dialog_->close();
        QVERIFY(!dialog_->QueryRunning());
        dialog_.reset();
        QVERIFY2(elapsed.elapsed() < 10000, "closing waited for the time-out");
    }

    // While a query runs, Escape, Alt+A and Enter in the name box abort it; the window stays and
    // About is not opened.
    void keysAbortARunningQuery_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+A") << int(Qt::Key_A) << int(Qt::AltModifier);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    }
    void keysAbortARunningQuery() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Open({kSilent1}, "60");
        QSignalSpy about(dialog_.get(), &CMainDialog::appAboutRequested);
        QSignalSpy finished(dialog_.get(), &QDialog::finished);
        c_.nameEdit->setFocus();
        QTest::keyClick(c_.nameEdit, Qt::Key_Return);  // Enter in the name box runs the query
        QTRY_VERIFY(Find(QStringLiteral("Sending query to 127.0.0.91")) >= 0);
        QCOMPARE(Caption(), QStringLiteral("&Abort"));
        QTest::keyClick(c_.nameEdit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(Caption(), QStringLiteral("&Query"));
        QCOMPARE(test::RowTexts(dialog_->Log()).last(), QStringLiteral("Operation aborted"));
        QCOMPARE(about.size(), 0);
        QCOMPARE(finished.size(), 0);
        QVERIFY(dialog_->isVisible());
        // Idle again: Alt+A is About's.
        QTest::keyClick(c_.nameEdit, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(about.size(), 1);  // a mnemonic clicks after its short animation
    }

    // A click means what the button reads: "&Abort" still showing after the query has ended
    // starts nothing; "&Abort" shows as soon as Query is clicked.
    void clickFollowsTheCaption() {
        Open({kNobody}, "2");
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QCOMPARE(Caption(), QStringLiteral("&Abort"));  // at once, before any event is served
        // Nothing listens there: the query ends on the refused datagram. Wait for the command
        // without serving events, so the window has not yet heard of the end.
        for (int i = 0; i < 500 && dialog_->QueryRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QVERIFY(!dialog_->QueryRunning());
        QCOMPARE(Caption(), QStringLiteral("&Abort"));
        dialog_->OnQuery();
        QTRY_COMPARE(Caption(), QStringLiteral("&Query"));
        QTest::qWait(100);
        QCOMPARE(test::RowTexts(dialog_->Log()).filter(QStringLiteral("Resolving")).size(), 1);
        QVERIFY(!dialog_->QueryRunning());
    }
};

QTEST_MAIN(TestQueryWindow)
#include "query_window_test.moc"
