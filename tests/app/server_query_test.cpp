// A query from the window goes to the ticked servers in the list's order, as the list shows
// them after the user has ticked and moved rows. Asks the end-to-end fixture on 127.0.0.77, and
// the encrypted one on 127.0.0.17.
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "app/dns_address_dialog.h"
#include "app/main_dialog.h"
#include "app/server_list_view.h"
#include "servers/ini_profile.h"
#include "servers/server_list.h"
#include "ui_test_support.h"

using namespace vexor;
using namespace vexor::app;

class TestServerQuery : public QObject {
    Q_OBJECT

private slots:
    void queryAsksTickedServersInListOrder() {
        // Nothing listens on .92 and .91: a query sent there would show in the log.
        test::TempResolvConf resolv({"127.0.0.92", "127.0.0.91", "127.0.0.77"});
        CMainDialog dialog(resolv.Options());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const test::DialogControls c(dialog);
        QVERIFY(c.Complete());
        QAbstractItemModel* servers = c.serverList->model();
        servers->setData(servers->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        c.serverList->SelectRow(2);
        QTest::mouseClick(c.upButton, Qt::LeftButton);  // .77 above .91
        QCOMPARE(servers->index(1, 0).data().toString(), QStringLiteral("127.0.0.77"));

        c.timeoutEdit->setText(QStringLiteral("1"));
        c.nameEdit->setText(QStringLiteral("www.vexor.test"));
        test::TickType(c.typeList, 0);  // A
        QTest::mouseClick(c.queryButton, Qt::LeftButton);
        QTRY_VERIFY(dialog.QueryRunning() || test::FindRow(dialog.Log(), QStringLiteral("Sending")) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.QueryRunning(), 10000);

        const QStringList sent = test::RowTexts(dialog.Log()).filter(QStringLiteral("Sending query to"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().startsWith(QStringLiteral("Sending query to 127.0.0.77 ")));
        QCOMPARE(test::RowTexts(dialog.Log()).filter(QStringLiteral("192.0.2.80")).size(), 1);
    }

    // A tls:// server added through the dialog is asked over TLS with the system's trust store,
    // which does not hold the fixture's test authority: the check fails with its one row and no
    // answer. The server is kept in the profile in the keys of its own.
    void encryptedServerAddedInTheWindowIsAskedOverTls() {
        test::TempResolvConf resolv({"127.0.0.92"});
        QTemporaryDir dir;
        MainDialogOptions options = resolv.Options();
        options.profilePath = dir.filePath(QStringLiteral("vexor.ini")).toStdString();
        auto dialog = std::make_unique<CMainDialog>(options);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const test::DialogControls c(*dialog);
        QAbstractItemModel* servers = c.serverList->model();
        servers->setData(servers->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        QTimer::singleShot(0, [] {
            auto* add = qobject_cast<CDnsAddressDialog*>(QApplication::activeModalWidget());
            if (add == nullptr) return;
            QTest::keyClicks(add->edit, QStringLiteral("TLS://127.0.0.17"));
            QTest::keyClick(add->edit, Qt::Key_Return);
        });
        QTest::mouseClick(c.addButton, Qt::LeftButton);
        QTRY_COMPARE(servers->rowCount(), 2);
        QCOMPARE(servers->index(1, 0).data().toString(), QStringLiteral("tls://127.0.0.17"));

        c.timeoutEdit->setText(QStringLiteral("5"));
        c.nameEdit->setText(QStringLiteral("www.vexor.test"));
        test::TickType(c.typeList, 0);  // A
        QTest::mouseClick(c.queryButton, Qt::LeftButton);
        QTRY_VERIFY(dialog->QueryRunning() || test::FindRow(dialog->Log(), QStringLiteral("Sending")) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->QueryRunning(), 10000);
        const QStringList rows = test::RowTexts(dialog->Log());
        QCOMPARE(rows.filter(QStringLiteral("Sending query to")),
                 QStringList{QStringLiteral("Sending query to tls://127.0.0.17:853 (128 bytes)...")});
        QCOMPARE(rows.filter(QStringLiteral("The server's certificate is not trusted")).size(), 1);
        QCOMPARE(rows.filter(QStringLiteral("192.0.2.80")).size(), 0);

        dialog.reset();  // closing keeps the list in the profile
        const std::vector<ServerForm> kept = ReadCustomServers(IniProfile(options.profilePath));
        QCOMPARE(kept.size(), size_t(1));
        QCOMPARE(QString::fromStdString(ServerFormUrl(kept[0])), QStringLiteral("tls://127.0.0.17:853"));
    }
};

QTEST_MAIN(TestServerQuery)
#include "server_query_test.moc"
