// A query from the window goes to the ticked servers in the list's order, as the list shows
// them after the user has ticked and moved rows. Asks the end-to-end fixture on 127.0.0.77.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "app/main_dialog.h"
#include "app/server_list_view.h"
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
};

QTEST_MAIN(TestServerQuery)
#include "server_query_test.moc"
