// The main dialog on real widgets: start state, template, type picker, keys, warnings.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include "app/anchor_layout.h"
#include "app/app_strings.h"
#include "app/dump_list_ctrl.h"
#include "app/control_ids.h"
#include "app/dialog_units.h"
#include "app/main_dialog.h"
#include "app/query_type_table.h"
#include "app/server_list_view.h"
#include "app/up_down_ctrl.h"
#include "app/vexor_app.h"
#include "ui_test_support.h"

using namespace vexor;
using namespace vexor::app;

class TestMainDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempResolvConf> resolv_;
    std::unique_ptr<CMainDialog> dialog_;

    template <typename W>
    W* Control(int id) {
        return dialog_->findChild<W*>(QStringLiteral("id%1").arg(id));
    }
    QStringList TickedTypes() {
        QStringList out;
        for (int i = 0; i < dialog_->impl.TypeRowCount(); ++i)
            if (dialog_->impl.TypeRow(i)->checkState(0) == Qt::Checked) out << dialog_->impl.TypeRow(i)->text(0);
        return out;
    }

private slots:
    void init() {
        resolv_ = std::make_unique<test::TempResolvConf>(QStringList{"192.0.2.1", "192.0.2.2"});
        dialog_ = std::make_unique<CMainDialog>(resolv_->Options());
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    }
    void cleanup() { dialog_.reset(); }

    void startState_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("time-out 2") << int(IdTimeoutEdit) << "text" << QVariant("2");
        QTest::newRow("recursion ticked") << int(IdRecursionCheck) << "checked" << QVariant(true);
        QTest::newRow("reverse No") << int(IdReverseCombo) << "currentText" << QVariant("No");
        QTest::newRow("clear not ticked") << int(IdClearOutputCheck) << "checked" << QVariant(false);
        QTest::newRow("one per type ticked") << int(IdOnePerTypeCheck) << "checked" << QVariant(true);
        QTest::newRow("TCP retry ticked") << int(IdTcpRetryCheck) << "checked" << QVariant(true);
        QTest::newRow("EDNS not ticked") << int(IdEdnsCheck) << "checked" << QVariant(false);
        QTest::newRow("name empty") << int(IdNameEdit) << "text" << QVariant("");
        QTest::newRow("query caption") << int(IdQueryButton) << "text" << QVariant("&Query");
        QTest::newRow("name limit") << int(IdNameEdit) << "maxLength" << QVariant(255);
        QTest::newRow("time-out limit") << int(IdTimeoutEdit) << "maxLength" << QVariant(2);
    }
    void startState() {
        QFETCH(int, id);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        QWidget* w = Control<QWidget>(id);
        QVERIFY(w);
        QCOMPARE(w->property(property.toLatin1()), expected);
    }

    void startStateOfWindow() {
        QCOMPARE(dialog_->windowTitle(), QStringLiteral("Vexor"));
        const DialogBaseUnits u = BaseUnitsFor(dialog_->font());
        // Opens at the template's size, which is also the smallest; it can grow and be maximised.
        QCOMPARE(dialog_->size(), MapDialogRect(u, 0, 0, 585, 365).size());
        QCOMPARE(dialog_->minimumSize(), dialog_->size());
        QVERIFY(dialog_->maximumWidth() > dialog_->width() && dialog_->maximumHeight() > dialog_->height());
        QVERIFY(dialog_->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(dialog_->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(dialog_->queryButton->isDefault());
        QCOMPARE(QApplication::focusWidget(), dialog_->serverList);
        // The adapter's servers, in order, every row ticked, names not found.
        const QAbstractItemModel* servers = dialog_->serverList->model();
        QCOMPARE(servers->rowCount(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(servers->index(i, 0).data().toString(), QStringLiteral("192.0.2.%1").arg(i + 1));
            QTRY_COMPARE(servers->index(i, 1).data().toString(), QStringLiteral("Unknow"));
            QCOMPARE(servers->index(i, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        }
        QVERIFY(dialog_->serverList->isHeaderHidden());
        QVERIFY(TickedTypes().isEmpty());
    }

    // Captions with their mnemonics, and the template's places converted from dialog units.
    void templateControls_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("dlu");
        QTest::newRow("1009") << int(IdRefreshButton) << "&Refresh" << QRect(7, 97, 50, 14);
        QTest::newRow("1016") << int(IdUncheckAllButton) << "&Uncheck All" << QRect(7, 330, 50, 14);
        QTest::newRow("1001") << int(IdQueryButton) << "&Query" << QRect(528, 18, 50, 14);
        QTest::newRow("57664") << int(IdAboutButton) << "&About..." << QRect(475, 330, 50, 14);
        QTest::newRow("2") << int(IdCloseButton) << "&Close" << QRect(528, 330, 50, 14);
        QTest::newRow("1020") << int(IdRecursionCheck) << "Desire Recursion:" << QRect(7, 118, 143, 10);
        QTest::newRow("1003") << int(IdClearOutputCheck) << "C&lear the output for new query" << QRect(160, 334, 141, 10);
        QTest::newRow("1022") << int(IdTcpRetryCheck) << "Retry over TCP &when truncated" << QRect(160, 349, 141, 10);
        QTest::newRow("1023") << int(IdEdnsCheck) << "&EDNS (1232-byte replies, DNSSEC records)" << QRect(305, 349, 170, 10);
        QTest::newRow("1000") << int(IdNameEdit) << "" << QRect(160, 18, 364, 14);
        QTest::newRow("1002") << int(IdOutputList) << "" << QRect(160, 36, 418, 290);
        QTest::newRow("1005") << int(IdServerList) << "" << QRect(7, 19, 143, 75);
        QTest::newRow("1004") << int(IdTypeList) << "" << QRect(7, 167, 144, 158);
        QTest::newRow("1007") << int(IdTimeoutEdit) << "" << QRect(119, 97, 20, 14);
        QTest::newRow("1010") << int(IdAddButton) << "" << QRect(87, 7, 15, 12);
    }
    void templateControls() {
        QFETCH(int, id);
        QFETCH(QString, caption);
        QFETCH(QRect, dlu);
        QWidget* w = Control<QWidget>(id);
        QVERIFY(w);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) QCOMPARE(b->text(), caption);
        const DialogBaseUnits u = BaseUnitsFor(dialog_->font());
        QCOMPARE(w->geometry(), MapDialogRect(u, dlu.x(), dlu.y(), dlu.width(), dlu.height()));
    }

    void labelsAndMnemonics() {
        QStringList captions;
        for (QLabel* l : dialog_->findChildren<QLabel*>()) captions << l->text();
        for (const char* c : {"DNS &Servers:", "Time&out: (sec)", "Reverse Lookup:", "Query &Types:", "&Domain Name/IP Address:"})
            QVERIFY2(captions.contains(QString::fromLatin1(c)), c);
        QCOMPARE(dialog_->onePerTypeCheck->text(), QStringLiteral("One query &per type"));
        // Right of the clear box on the bottom row, clear of the About button.
        QVERIFY(dialog_->onePerTypeCheck->geometry().left() > dialog_->clearOutputCheck->geometry().right());
        QVERIFY(dialog_->onePerTypeCheck->geometry().right() < dialog_->aboutButton->geometry().left());
        // Alt+D moves the focus to the name box.
        QTest::keyClick(dialog_.get(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog_->nameEdit);
    }

    // No two controls share an accelerator: each Alt key reaches one control.
    void acceleratorsAreUnique() {
        QStringList texts;
        for (QAbstractButton* b : dialog_->findChildren<QAbstractButton*>()) texts << b->text();
        for (QLabel* l : dialog_->findChildren<QLabel*>()) texts << l->text();
        QMap<QChar, QString> seen;
        for (const QString& text : texts) {
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (amp < 0 || amp + 1 >= text.size()) continue;
            const QChar key = text.at(amp + 1).toLower();
            QVERIFY2(!seen.contains(key), qPrintable(text + " and " + seen.value(key)));
            seen.insert(key, text);
        }
        QVERIFY(seen.contains(QLatin1Char('w')) && seen.contains(QLatin1Char('e')));
    }

    void tabOrderIsTemplateOrder() {
        const QList<QWidget*> expected = {dialog_->serverList,  dialog_->addButton,      dialog_->deleteButton,
                                          dialog_->upButton,    dialog_->downButton,     dialog_->refreshButton,
                                          dialog_->timeoutEdit, dialog_->recursionCheck, dialog_->reverseCombo,
                                          dialog_->typeList,    dialog_->uncheckAllButton, dialog_->nameEdit,
                                          dialog_->queryButton, reinterpret_cast<QWidget*>(dialog_->outputList),
                                          dialog_->clearOutputCheck, dialog_->onePerTypeCheck,
                                          dialog_->tcpRetryCheck, dialog_->ednsCheck, dialog_->aboutButton, dialog_->closeButton};
        QList<QWidget*> seen;
        QWidget* w = expected.first();
        for (int i = 0; i < expected.size(); ++i) {
            seen << w;
            do {
                w = w->nextInFocusChain();
            } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || w->parentWidget() != dialog_->serverList->parentWidget());
        }
        QCOMPARE(seen, expected);
        QCOMPARE(dialog_->timeoutSpin->UpArrow()->focusPolicy(), Qt::NoFocus);
    }

    void typeList_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("group");
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("mnemonic");
        QTest::addColumn<QString>("description");
        QTest::newRow("0 A") << 0 << "Common" << 1u << "A" << "IPv4 address";
        QTest::newRow("1 AAAA") << 1 << "Common" << 28u << "AAAA" << "IPv6 address";
        QTest::newRow("2 SRV") << 2 << "Common" << 33u << "SRV" << "Server location";
        QTest::newRow("6 PTR") << 6 << "Common" << 12u << "PTR" << "Reverse look up";
        QTest::newRow("8 TEXT") << 8 << "Common" << 16u << "TEXT" << "Non-formatted text";
        QTest::newRow("9 MD") << 9 << "Other" << 3u << "MD" << "";
        QTest::newRow("17 MINFO") << 17 << "Other" << 14u << "MINFO" << "";
        QTest::newRow("41 DS") << 41 << "Other" << 43u << "DS" << "";
        QTest::newRow("57 ANY") << 57 << "Other" << 255u << "ANY" << "";
        QTest::newRow("59 WINSR") << 59 << "Other" << 65282u << "WINSR" << "";
        QTest::newRow("60 SSHFP") << 60 << "Newer" << 44u << "SSHFP" << "";
        QTest::newRow("72 HTTPS") << 72 << "Newer" << 65u << "HTTPS" << "";
        QTest::newRow("77 CAA") << 77 << "Newer" << 257u << "CAA" << "";
    }
    void typeList() {
        QFETCH(int, row);
        QFETCH(QString, group);
        QFETCH(uint, code);
        QFETCH(QString, mnemonic);
        QFETCH(QString, description);
        QTreeWidgetItem* item = dialog_->impl.TypeRow(row);
        QVERIFY(item);
        QCOMPARE(item->parent()->text(0), group);
        QCOMPARE(item->data(0, Qt::UserRole).toUInt(), code);
        QCOMPARE(item->text(0), mnemonic);
        QCOMPARE(item->text(1), description);
        QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(item->checkState(0), Qt::Unchecked);
    }

    void typeListGroups() {
        QTreeWidget* list = dialog_->typeList;
        QVERIFY(list->isHeaderHidden());
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Common"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Other"));
        QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("Newer"));
        QCOMPARE(list->topLevelItem(0)->childCount(), 9);
        QCOMPARE(list->topLevelItem(1)->childCount(), 51);
        QCOMPARE(list->topLevelItem(2)->childCount(), 18);
        for (int g = 0; g < 3; ++g) QVERIFY(list->topLevelItem(g)->isExpanded());
        QCOMPARE(dialog_->impl.TypeRowCount(), 78);
        // "Other" and "Newer" are each in ascending code order, and every row's item data is the
        // table's code.
        uint previous = 0;
        for (int i = 0; i < 78; ++i) {
            const uint code = dialog_->impl.TypeRow(i)->data(0, Qt::UserRole).toUInt();
            QCOMPARE(code, uint(QueryTypeTable()[i].code));
            if (i == 60) previous = 0;
            if (i >= 9) {
                QVERIFY(code > previous);
                previous = code;
            }
        }
    }

    // The settings column keeps its width, so a description cut by its column (at any window
    // size) is read whole in its tool tip.
    void typeDescriptionsCanBeRead() {
        QTreeWidget* list = dialog_->typeList;
        dialog_->resize(dialog_->size() + QSize(400, 300));
        QTRY_COMPARE(dialog_->size(), dialog_->minimumSize() + QSize(400, 300));
        const QFontMetrics metrics(list->font());
        bool anyCut = false;
        for (int i = 0; i < dialog_->impl.TypeRowCount(); ++i) {
            const QTreeWidgetItem* row = dialog_->impl.TypeRow(i);
            const QString text = row->text(1);
            if (text.isEmpty() || metrics.horizontalAdvance(text) + 8 <= list->columnWidth(1)) continue;
            anyCut = true;
            QCOMPARE(row->toolTip(1), text);
        }
        QVERIFY2(anyCut, "no description is cut: the check shows nothing");
    }

    void uncheckAll() {
        for (int row : {0, 6, 7, 59}) dialog_->impl.TypeRow(row)->setCheckState(0, Qt::Checked);
        dialog_->reverseCombo->setCurrentIndex(1);
        QTest::mouseClick(dialog_->uncheckAllButton, Qt::LeftButton);
        QVERIFY(TickedTypes().isEmpty());
        QCOMPARE(dialog_->reverseCombo->currentIndex(), 1);
    }

    // The reverse-lookup box ticks PTR for IPv4 and IPv6 and clears it for "No", whatever the
    // user did to the row by hand.
    void reverseLookupTicksPtr_data() {
        QTest::addColumn<bool>("ptrTickedByHand");
        QTest::addColumn<QList<int>>("keys");  // Down/Up presses on the closed combo box
        QTest::addColumn<bool>("ptrTicked");
        QTest::newRow("IPv4") << false << QList<int>{Qt::Key_Down} << true;
        QTest::newRow("IPv6") << false << QList<int>{Qt::Key_Down, Qt::Key_Down} << true;
        QTest::newRow("IPv4 then No") << false << QList<int>{Qt::Key_Down, Qt::Key_Up} << false;
        QTest::newRow("No after a hand tick") << true << QList<int>{Qt::Key_Down, Qt::Key_Up} << false;
    }
    void reverseLookupTicksPtr() {
        QFETCH(bool, ptrTickedByHand);
        QFETCH(QList<int>, keys);
        QFETCH(bool, ptrTicked);
        QTreeWidgetItem* ptr = dialog_->impl.TypeRow(kPtrTypeRow);
        QCOMPARE(ptr->text(0), QStringLiteral("PTR"));
        if (ptrTickedByHand) ptr->setCheckState(0, Qt::Checked);
        dialog_->reverseCombo->setFocus();
        for (int key : keys) QTest::keyClick(dialog_->reverseCombo, Qt::Key(key));
        QCOMPARE(ptr->checkState(0) == Qt::Checked, ptrTicked);
        QCOMPARE(TickedTypes().size(), ptrTicked ? 1 : 0);
    }

    void timeoutBox() {
        QLineEdit* edit = dialog_->timeoutEdit;
        edit->clear();
        QTest::keyClicks(edit, "a1-b23");
        QCOMPARE(edit->text(), QStringLiteral("12"));  // digits only, two at most
        edit->setText("98");
        QTest::mouseClick(dialog_->timeoutSpin->UpArrow(), Qt::LeftButton);
        QTest::mouseClick(dialog_->timeoutSpin->UpArrow(), Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("99"));
        edit->setText("1");
        QTest::mouseClick(dialog_->timeoutSpin->DownArrow(), Qt::LeftButton);
        QTest::mouseClick(dialog_->timeoutSpin->DownArrow(), Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("0"));
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->text(), QStringLiteral("1"));
        QCOMPARE(LeadingNumber(""), 0);
        QCOMPARE(LeadingNumber("07"), 7);
    }

    void nameBoxLimit() {
        QTest::keyClicks(dialog_->nameEdit, QString(300, u'a'));
        QCOMPARE(dialog_->nameEdit->text().size(), 255);
    }

    void tooltipsOnImageButtonsOnly() {
        QCOMPARE(dialog_->addButton->toolTip(), QStringLiteral("Add New Server"));
        QCOMPARE(dialog_->deleteButton->toolTip(), QStringLiteral("Delete Server"));
        QCOMPARE(dialog_->upButton->toolTip(), QStringLiteral("Move Up"));
        QCOMPARE(dialog_->downButton->toolTip(), QStringLiteral("Move Down"));
        int withTip = 0;
        for (QWidget* w : dialog_->findChildren<QWidget*>()) withTip += w->toolTip().isEmpty() ? 0 : 1;
        QCOMPARE(withTip, 4);
    }

    // Escape, "&Close" and the close box end the dialog; Enter outside a push button presses
    // Query (here the name is empty: the warning comes) and Enter on a push button clicks it.
    void waysToEnd_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("pressesQuery");
        QTest::newRow("Escape") << "escape" << true << false;
        QTest::newRow("Close button") << "close" << true << false;
        QTest::newRow("close box") << "closebox" << true << false;
        QTest::newRow("Enter in name box") << "enter-name" << false << true;
        QTest::newRow("Enter in time-out box") << "enter-timeout" << false << true;
        QTest::newRow("Enter on Uncheck All") << "enter-button" << false << false;
    }
    void waysToEnd() {
        QFETCH(QString, how);
        QFETCH(bool, ends);
        QFETCH(bool, pressesQuery);
        QSignalSpy finished(dialog_.get(), &QDialog::finished);
        QSignalSpy query(dialog_->queryButton, &QPushButton::clicked);
        test::MessageBoxCatcher box;
        dialog_->impl.TypeRow(0)->setCheckState(0, Qt::Checked);
        if (how == "escape") {
            QTest::keyClick(dialog_->serverList, Qt::Key_Escape);
        } else if (how == "close") {
            QTest::mouseClick(dialog_->closeButton, Qt::LeftButton);
        } else if (how == "closebox") {
            dialog_->close();
        } else if (how == "enter-name") {
            dialog_->nameEdit->setFocus();
            QTest::keyClick(dialog_->nameEdit, Qt::Key_Return);
        } else if (how == "enter-timeout") {
            dialog_->timeoutEdit->setFocus();
            QTest::keyClick(dialog_->timeoutEdit, Qt::Key_Enter, Qt::KeypadModifier);
        } else {
            dialog_->uncheckAllButton->setFocus();
            QTest::keyClick(dialog_->uncheckAllButton, Qt::Key_Return);
            QVERIFY(TickedTypes().isEmpty());  // the button was clicked
        }
        QCOMPARE(finished.size(), ends ? 1 : 0);
        QCOMPARE(dialog_->isVisible(), !ends);
        QCOMPARE(query.size(), pressesQuery ? 1 : 0);
        if (pressesQuery) QTRY_COMPARE(box.text, MessageEnterName());
    }

    void warnings_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tickType");
        QTest::addColumn<bool>("tickServers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("titleRowWritten");
        QTest::newRow("135 empty name") << "" << true << true << MessageEnterName() << false;
        QTest::newRow("132 no type") << "example.test" << false << true << MessageNoType() << false;
        QTest::newRow("133 no server") << "example.test" << true << false << MessageNoServer() << true;
        // IDNA2008 has no form for an emoji: nothing is sent, not even the title row.
        QTest::newRow("name without IDNA form")
            << QStringLiteral("caf\u00e9\u2615.example") << true << true
            << MessageBadName(QStringLiteral("caf\u00e9\u2615.example"),
                              QStringLiteral("string contains a disallowed character"))
            << false;
    }
    void warnings() {
        QFETCH(QString, name);
        QFETCH(bool, tickType);
        QFETCH(bool, tickServers);
        QFETCH(QString, message);
        QFETCH(bool, titleRowWritten);
        dialog_->nameEdit->setText(name);
        if (tickType) dialog_->impl.TypeRow(0)->setCheckState(0, Qt::Checked);
        if (!tickServers)
            for (int i = 0; i < dialog_->serverList->model()->rowCount(); ++i)
                dialog_->serverList->model()->setData(dialog_->serverList->model()->index(i, 0), Qt::Unchecked,
                                                      Qt::CheckStateRole);
        test::MessageBoxCatcher box;
        dialog_->serverList->setFocus();
        QTest::mouseClick(dialog_->queryButton, Qt::LeftButton);
        QTRY_COMPARE(box.count, 1);
        QCOMPARE(box.title, QStringLiteral("Vexor"));
        QCOMPARE(box.text, message);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QTRY_VERIFY(!dialog_->QueryRunning());
        const QStringList rows = test::RowTexts(dialog_->Log());
        if (titleRowWritten) {
            QCOMPARE(rows, QStringList{QStringLiteral("Resolving example.test...")});
            QCOMPARE(dialog_->queryButton->text(), QStringLiteral("&Query"));
        } else {
            QVERIFY(rows.isEmpty());
        }
        // The typed name is shown as it is, never as mark-up.
        if (QByteArray(QTest::currentDataTag()) == "name without IDNA form") QCOMPARE(box.textFormat, Qt::PlainText);
        if (message == MessageEnterName()) QTRY_COMPARE(dialog_->focusWidget(), dialog_->nameEdit);
        QTest::qWait(50);
        QCOMPARE(box.count, 1);
    }

    void aboutGoesToTheApplication() {
        QSignalSpy about(dialog_.get(), &CMainDialog::appAboutRequested);
        QTest::mouseClick(dialog_->aboutButton, Qt::LeftButton);
        QCOMPARE(about.size(), 1);

        CVexorApp app;
        QString title;
        QTimer::singleShot(50, [&title] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                title = w->windowTitle();
                w->close();
            }
        });
        app.OnAppAbout();
        QCOMPARE(title, QStringLiteral("About Vexor"));
    }

    // The template's size is the smallest; a larger window gives its extra width to the name
    // box and the output list and its extra height to the output list and the type list; the
    // settings column keeps its place and size.
    void resizing_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QRect>("change");  // dx, dy, dw, dh for a window 200 wider and 150 taller
        QTest::newRow("server list") << int(IdServerList) << QRect(0, 0, 0, 0);
        QTest::newRow("recursion") << int(IdRecursionCheck) << QRect(0, 0, 0, 0);
        QTest::newRow("type list") << int(IdTypeList) << QRect(0, 0, 0, 150);
        QTest::newRow("Uncheck All") << int(IdUncheckAllButton) << QRect(0, 150, 0, 0);
        QTest::newRow("name box") << int(IdNameEdit) << QRect(0, 0, 200, 0);
        QTest::newRow("Query") << int(IdQueryButton) << QRect(200, 0, 0, 0);
        QTest::newRow("output list") << int(IdOutputList) << QRect(0, 0, 200, 150);
        QTest::newRow("clear check box") << int(IdClearOutputCheck) << QRect(0, 150, 0, 0);
        QTest::newRow("EDNS check box") << int(IdEdnsCheck) << QRect(0, 150, 0, 0);
        QTest::newRow("About") << int(IdAboutButton) << QRect(200, 150, 0, 0);
        QTest::newRow("Close") << int(IdCloseButton) << QRect(200, 150, 0, 0);
    }
    void resizing() {
        QFETCH(int, id);
        QFETCH(QRect, change);
        QWidget* w = Control<QWidget>(id);
        QVERIFY(w);
        const QRect before = w->geometry();
        const QSize base = dialog_->size();
        QCOMPARE(dialog_->minimumSize(), base);
        dialog_->resize(base + QSize(200, 150));
        QTRY_COMPARE(dialog_->size(), base + QSize(200, 150));
        const QRect after = w->geometry();
        QCOMPARE(QRect(after.x() - before.x(), after.y() - before.y(), after.width() - before.width(),
                       after.height() - before.height()),
                 change);
        // The output column follows the list's width.
        QVERIFY(dialog_->outputList->columnWidth(0) > dialog_->outputList->viewport()->width() - 40);
    }

    // The size at start: the remembered one, never below the template's, never beyond the screen.
    void fitWindow_data() {
        QTest::addColumn<QSize>("remembered");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("size");
        const QSize base(1000, 650);
        QTest::newRow("nothing remembered") << QSize() << QSize(1920, 1050) << base << base;
        QTest::newRow("remembered larger") << QSize(1200, 800) << QSize(1920, 1050) << base << QSize(1200, 800);
        QTest::newRow("remembered smaller") << QSize(600, 400) << QSize(1920, 1050) << base << base;
        QTest::newRow("remembered beyond the screen") << QSize(3000, 2000) << QSize(1920, 1050) << base << QSize(1920, 1050);
        QTest::newRow("screen smaller than the template") << QSize() << QSize(640, 420) << QSize(640, 420) << QSize(640, 420);
    }
    void fitWindow() {
        QFETCH(QSize, remembered);
        QFETCH(QSize, available);
        QFETCH(QSize, minimum);
        QFETCH(QSize, size);
        const WindowFit fit = FitWindow(QSize(1000, 650), remembered, available);
        QCOMPARE(fit.minimum, minimum);
        QCOMPARE(fit.size, size);
    }

    // On a screen smaller than the template the window is smaller than its layout (FitWindow
    // lets the minimum shrink to the screen): nothing may overlap or be cut, a scroll bar shows
    // in each direction the window is short of, and Tab brings Query and Close into view (an Alt
    // key its control).
    void smallerThanTemplate_data() {
        QTest::addColumn<QSizeF>("fraction");  // of the template's size
        QTest::newRow("template size") << QSizeF(1, 1);
        QTest::newRow("a little smaller") << QSizeF(0.9, 0.9);
        QTest::newRow("half width") << QSizeF(0.5, 1);
        QTest::newRow("half height") << QSizeF(1, 0.5);
        QTest::newRow("half both") << QSizeF(0.5, 0.5);
    }
    void smallerThanTemplate() {
        QFETCH(QSizeF, fraction);
        const QSize base = dialog_->size();
        const QSize small(qRound(base.width() * fraction.width()), qRound(base.height() * fraction.height()));
        dialog_->setMinimumSize(small);
        dialog_->resize(small);
        QTRY_COMPARE(dialog_->size(), small);

        QWidget* page = dialog_->serverList->parentWidget();
        QList<QWidget*> controls;
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) controls << w;
        auto name = [](const QWidget* w) {
            const auto* b = qobject_cast<const QAbstractButton*>(w);
            const auto* l = qobject_cast<const QLabel*>(w);
            return (b ? b->text() : l ? l->text() : QString()) + u' ' + w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className());
        };
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QWidget* a = controls[i];
            QVERIFY2(page->rect().contains(a->geometry()), qPrintable(name(a) + " is cut"));
            if (auto* b = qobject_cast<QAbstractButton*>(a); b && !b->text().isEmpty())
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(name(b) + " is narrower than its caption"));
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!a->geometry().intersects(controls[j]->geometry()),
                         qPrintable(name(a) + " overlaps " + name(controls[j])));
        }

        // The mouse reaches the rest through a scroll bar in each direction the window is short
        // of (the other bar may follow, for the room the first one takes); none at full size.
        auto scrollBars = [&] {
            QList<Qt::Orientation> shown;
            for (QScrollBar* bar : dialog_->findChildren<QScrollBar*>())
                if (bar->isVisible() && !page->isAncestorOf(bar)) shown << bar->orientation();
            return shown;
        };
        if (small.width() < base.width()) QTRY_VERIFY(scrollBars().contains(Qt::Horizontal));
        if (small.height() < base.height()) QTRY_VERIFY(scrollBars().contains(Qt::Vertical));
        if (small == base) QVERIFY(scrollBars().isEmpty());

        // The keyboard reaches Query and Close, and each shows whole.
        dialog_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        for (QWidget* target : {static_cast<QWidget*>(dialog_->queryButton), static_cast<QWidget*>(dialog_->closeButton)}) {
            for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), target);
            QCOMPARE(target->visibleRegion().boundingRect(), target->rect());
        }
        // So does a label's Alt key, from the far corner.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog_->nameEdit);
        // Where the typing goes is in view.
        const QRect cursor = dialog_->nameEdit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QVERIFY(dialog_->nameEdit->visibleRegion().contains(cursor.center()));
    }

    // The size is kept in the profile's own [WINDOW] section; the rest of the file stays.
    void windowSizeIsRemembered() {
        QTemporaryDir dir;
        const QString path = dir.filePath("vexor.ini");
        const QByteArray before = "; kept\n[CUSTOM SERVERS]\nCount=0\n\n[Other]\nkey=value\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        MainDialogOptions options = resolv_->Options();
        options.profilePath = path.toStdString();
        auto first = std::make_unique<CMainDialog>(options);
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        const QSize wanted = first->size() + QSize(120, 80);
        first->resize(wanted);
        first->reject();
        first.reset();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        QVERIFY2(after.startsWith("; kept\n"), after.constData());
        QVERIFY(after.contains("[Other]\nkey=value\n"));
        QVERIFY(after.contains(QStringLiteral("[WINDOW]\nWidth=%1\nHeight=%2\n").arg(wanted.width()).arg(wanted.height()).toLatin1()));

        CMainDialog second(options);
        QCOMPARE(second.size(), wanted);
    }

    // Every control that takes the keyboard focus shows it, the picture buttons too.
    void focusIsVisible_data() {
        QTest::addColumn<int>("id");
        for (int id : {int(IdAddButton), int(IdRefreshButton),
                       int(IdTimeoutEdit), int(IdRecursionCheck), int(IdReverseCombo), int(IdUncheckAllButton),
                       int(IdNameEdit), int(IdQueryButton), int(IdClearOutputCheck), int(IdAboutButton), int(IdCloseButton)})
            QTest::newRow(QByteArray::number(id).constData()) << id;
    }
    void focusIsVisible() {
        QFETCH(int, id);
        QWidget* w = Control<QWidget>(id);
        QVERIFY(w);
        dialog_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        const QImage without = w->grab().toImage();
        // Reached with Tab, as a keyboard user does.
        for (int i = 0; i < 40 && QApplication::focusWidget() != w; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w);
        QVERIFY2(w->grab().toImage() != without, "no visible difference with the focus");
    }
};

QTEST_MAIN(TestMainDialog)
#include "main_dialog_test.moc"
