// The main dialog on real widgets: start state, template, type picker, keys, warnings.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QSpinBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeView>

#include <memory>
#include <optional>

#include "app/anchor_layout.h"
#include "app/app_strings.h"
#include "app/dump_list_ctrl.h"
#include "app/dialog_units.h"
#include "app/main_dialog.h"
#include "app/query_type_model.h"
#include "app/server_list_view.h"
#include "app/up_down_ctrl.h"
#include "app/vexor_app.h"
#include "app/window_placement.h"
#include "wire/record_types.h"
#include "ui_test_support.h"

using namespace vexor;
using namespace vexor::app;

// Drives a real CMainDialog through its widgets and compares what they show with fixed
// expectations. init() builds a shown dialog on a temporary resolver configuration before each
// test function and each data row, and cleanup() destroys it, so no test sees the ticks or text of
// another. c_ holds pointers into that dialog and is valid just between the two. Tests of
// remembered settings build two further dialogs on one profile file, since the first must be gone
// before the second can show what was kept. The placement and fitting tests call plain functions
// with made-up screens, so their results do not depend on the machine's display.
class TestMainDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempResolvConf> resolv_;
    // Declared after resolv_ so that it is destroyed first: the dialog is built from that object's
    // options and should not outlive it.
    std::unique_ptr<CMainDialog> dialog_;
    test::DialogControls c_;

    // Finds a control of the current dialog by its object name. The names in the data tables are
    // therefore part of the contract with the dialog: renaming a control there breaks the rows
    // here. It dereferences dialog_, so it may be called only between init() and cleanup().
    template <typename W>
    W* Control(const QString& name) {
        return test::Control<W>(*dialog_, name);
    }
    // Returns the mnemonics of the ticked rows in the picker's row order, whatever order they were
    // ticked in. Tests can therefore compare with a fixed list: ticking MX (row 7) before A (row
    // 0) still gives {"A", "MX"}.
    QStringList TickedTypes() {
        QStringList out;
        for (int i = 0; i < test::TypeRowCount(c_.typeList); ++i)
            if (test::TypeTicked(test::TypeRow(c_.typeList, i))) out << test::TypeRow(c_.typeList, i).data().toString();
        return out;
    }

private slots:
    // Qt Test calls this before each test function and again before each of its data rows. A
    // failed check here makes Qt Test skip the body of that test, so the bodies can use c_ without
    // testing its pointers again.
    void init() {
        // Two addresses from the block reserved for documentation, so no real server stands behind
        // them. Their order and the last digits 1 and 2 are what startStateOfWindow() rebuilds
        // when it checks the rows.
        resolv_ = std::make_unique<test::TempResolvConf>(QStringList{"192.0.2.1", "192.0.2.2"});
        dialog_ = std::make_unique<CMainDialog>(resolv_->Options());
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        // The pointers are collected anew each time, because the ones from the previous dialog
        // died with it.
        c_ = test::DialogControls(*dialog_);
        QVERIFY(c_.Complete());
    }
    // Runs after failed tests too. Only the dialog is dropped: resolv_ stays until init() replaces
    // it, so the configuration outlives the dialog that was built from it.
    void cleanup() { dialog_.reset(); }

    // Each row names a control, one of its Qt properties and the value expected on a dialog that
    // nobody has touched. The values carry their own type in a QVariant, so one table covers
    // texts, ticks and length limits.
    void startState_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("time-out 2") << QString("timeoutEdit") << "text" << QVariant("2");
        QTest::newRow("recursion ticked") << QString("recursionCheck") << "checked" << QVariant(true);
        QTest::newRow("reverse No") << QString("reverseCombo") << "currentText" << QVariant("No");
        QTest::newRow("clear not ticked") << QString("clearOutputCheck") << "checked" << QVariant(false);
        QTest::newRow("one per type ticked") << QString("onePerTypeCheck") << "checked" << QVariant(true);
        QTest::newRow("TCP retry ticked") << QString("tcpRetryCheck") << "checked" << QVariant(true);
        QTest::newRow("EDNS not ticked") << QString("ednsCheck") << "checked" << QVariant(false);
        QTest::newRow("name empty") << QString("nameEdit") << "text" << QVariant("");
        QTest::newRow("query caption") << QString("queryButton") << "text" << QVariant("&Query");
        QTest::newRow("name limit") << QString("nameEdit") << "maxLength" << QVariant(255);
        QTest::newRow("time-out limit") << QString("timeoutEdit") << "maxLength" << QVariant(2);
    }
    void startState() {
        QFETCH(QString, name);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        // Asked for as a plain QWidget, so that one test body serves edits, check boxes, combo
        // boxes and buttons alike.
        QWidget* w = Control<QWidget>(name);
        QVERIFY(w);
        // property() gives an invalid QVariant for a name the widget does not have, so a misspelt
        // property fails the comparison and does not pass unnoticed.
        QCOMPARE(w->property(property.toLatin1()), expected);
    }

    void startStateOfWindow() {
        QCOMPARE(dialog_->windowTitle(), QStringLiteral("Vexor"));
        // Dialog units scale with the font. The expected pixel size is computed from the dialog's
        // own font, so the check holds whatever font the test machine has.
        const DialogBaseUnits u = BaseUnitsFor(dialog_->font());
        // Opens at the template's size, which is also the smallest; it can grow and be maximised.
        QCOMPARE(dialog_->size(), MapDialogRect(u, 0, 0, 585, 380).size());
        QCOMPARE(dialog_->minimumSize(), dialog_->size());
        // Strictly greater on both axes: a window of fixed size would have a maximum equal to its
        // size and fail here.
        QVERIFY(dialog_->maximumWidth() > dialog_->width() && dialog_->maximumHeight() > dialog_->height());
        QVERIFY(dialog_->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(dialog_->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(c_.queryButton->isDefault());
        QCOMPARE(QApplication::focusWidget(), c_.serverList);
        // The adapter's servers, in order, every row ticked, names not found.
        const QAbstractItemModel* servers = c_.serverList->model();
        QCOMPARE(servers->rowCount(), 2);
        // Row i must hold 192.0.2.(i + 1), which proves the order as well as the content. The name
        // column is polled because its text may still be on its way when the window appears, and
        // "Unknow" is the exact text the list shows.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(servers->index(i, 0).data().toString(), QStringLiteral("192.0.2.%1").arg(i + 1));
            QTRY_COMPARE(servers->index(i, 1).data().toString(), QStringLiteral("Unknow"));
            QCOMPARE(servers->index(i, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        }
        QVERIFY(c_.serverList->isHeaderHidden());
        QVERIFY(TickedTypes().isEmpty());
    }

    // Captions with their mnemonics, and the template's places converted from dialog units.
    void templateControls_data() {
        // The rectangles are x, y, width and height in dialog units, relative to the widget that
        // holds the controls. The right-hand column ends at 578 throughout: Query at 528 + 50, the
        // output list at 160 + 418, the trust anchor field at 224 + 354. With a window 585 wide
        // that leaves 7 units, the same margin as on the left.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("dlu");
        QTest::newRow("refreshButton") << QString("refreshButton") << "&Refresh" << QRect(7, 97, 50, 14);
        QTest::newRow("uncheckAllButton") << QString("uncheckAllButton") << "&Uncheck All" << QRect(7, 330, 50, 14);
        QTest::newRow("queryButton") << QString("queryButton") << "&Query" << QRect(528, 18, 50, 14);
        QTest::newRow("aboutButton") << QString("aboutButton") << "&About..." << QRect(475, 330, 50, 14);
        QTest::newRow("closeButton") << QString("closeButton") << "&Close" << QRect(528, 330, 50, 14);
        QTest::newRow("recursionCheck") << QString("recursionCheck") << "Desire Recursion:" << QRect(7, 118, 143, 10);
        QTest::newRow("clearOutputCheck") << QString("clearOutputCheck") << "C&lear the output for new query" << QRect(160, 334, 141, 10);
        QTest::newRow("tcpRetryCheck") << QString("tcpRetryCheck") << "Retry over TCP &when truncated" << QRect(160, 349, 141, 10);
        QTest::newRow("ednsCheck") << QString("ednsCheck") << "&EDNS (1232-byte replies, DNSSEC records)" << QRect(305, 349, 170, 10);
        QTest::newRow("traceCheck") << QString("traceCheck") << "Trace &from the root" << QRect(262, 6, 84, 10);
        QTest::newRow("rootHintsEdit") << QString("rootHintsEdit") << "" << QRect(406, 5, 172, 12);
        QTest::newRow("nameCombo") << QString("nameCombo") << "" << QRect(160, 18, 364, 14);
        QTest::newRow("outputList") << QString("outputList") << "" << QRect(160, 36, 418, 290);
        QTest::newRow("serverList") << QString("serverList") << "" << QRect(7, 19, 143, 75);
        QTest::newRow("typeList") << QString("typeList") << "" << QRect(7, 167, 144, 158);
        QTest::newRow("timeoutEdit") << QString("timeoutEdit") << "" << QRect(119, 97, 20, 14);
        QTest::newRow("addButton") << QString("addButton") << "" << QRect(87, 7, 15, 12);
        // Beside the transport options, clear of About and Close above it.
        QTest::newRow("ixfrSerialLabel") << QString("ixfrSerialLabel") << "" << QRect(478, 350, 44, 8);
        // Starts where its label ends (478 + 44 = 522) and ends at the common right edge (522 + 56
        // = 578). Its top at 347 leaves 3 units below Close, which ends at 330 + 14 = 344.
        QTest::newRow("ixfrSerialEdit") << QString("ixfrSerialEdit") << "" << QRect(522, 347, 56, 12);
        QTest::newRow("validateCheck") << QString("validateCheck") << "&Validate DNSSEC" << QRect(7, 364, 143, 10);
        QTest::newRow("trustAnchorEdit") << QString("trustAnchorEdit") << "" << QRect(224, 363, 354, 12);
    }
    void templateControls() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, dlu);
        QWidget* w = Control<QWidget>(name);
        QVERIFY(w);
        // The caption column counts for buttons alone. For edits, lists and combo boxes the empty
        // string is a filler and is not compared.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) QCOMPARE(b->text(), caption);
        const DialogBaseUnits u = BaseUnitsFor(dialog_->font());
        // geometry() is relative to the parent, like the table's rectangles. The comparison holds
        // because the dialog still has the template's size here; a larger window moves and
        // stretches some of these controls, which resizing() checks.
        QCOMPARE(w->geometry(), MapDialogRect(u, dlu.x(), dlu.y(), dlu.width(), dlu.height()));
    }

    // Gathers the texts of all labels first and then looks for the expected ones among them, so
    // neither the order of the labels nor further labels matter. The ampersand is part of the
    // text: losing a mnemonic fails the check as much as a changed word.
    void labelsAndMnemonics() {
        QStringList captions;
        for (QLabel* l : dialog_->findChildren<QLabel*>()) captions << l->text();
        for (const char* c : {"DNS &Servers:", "Time&out: (sec)", "Reverse Lookup:", "Query &Types:", "&Domain Name/IP Address:",
                              "I&XFR serial:"})
            QVERIFY2(captions.contains(QString::fromLatin1(c)), c);
        QCOMPARE(c_.onePerTypeCheck->text(), QStringLiteral("One query &per type"));
        // Right of the clear box on the bottom row, clear of the About button.
        QVERIFY(c_.onePerTypeCheck->geometry().left() > c_.clearOutputCheck->geometry().right());
        QVERIFY(c_.onePerTypeCheck->geometry().right() < c_.aboutButton->geometry().left());
        // Alt+D moves the focus to the name box.
        QTest::keyClick(dialog_.get(), Qt::Key_D, Qt::AltModifier);
        // The combo box and not the edit inside it reports the focus, because an editable
        // QComboBox makes itself the focus proxy of its line edit. Other tests compare with
        // nameCombo for the same reason.
        QCOMPARE(QApplication::focusWidget(), c_.nameCombo);
    }

    // No two controls share an accelerator: each Alt key reaches one control.
    void acceleratorsAreUnique() {
        // Buttons and labels go into one list because their mnemonics compete for the same Alt
        // keys within the window.
        QStringList texts;
        for (QAbstractButton* b : dialog_->findChildren<QAbstractButton*>()) texts << b->text();
        for (QLabel* l : dialog_->findChildren<QLabel*>()) texts << l->text();
        QMap<QChar, QString> seen;
        for (const QString& text : texts) {
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            // A caption without an ampersand, or with one as its last character, has no key and is
            // passed over.
            if (amp < 0 || amp + 1 >= text.size()) continue;
            // Lower case makes the comparison independent of the letter's case in the caption.
            // "C&lear the output for new query" gives l and "&Close" gives c, so these two do not
            // collide.
            const QChar key = text.at(amp + 1).toLower();
            QVERIFY2(!seen.contains(key), qPrintable(text + " and " + seen.value(key)));
            seen.insert(key, text);
        }
        // Two keys known to exist must have been found. Without this a scan that collected no
        // captions at all would pass.
        QVERIFY(seen.contains(QLatin1Char('w')) && seen.contains(QLatin1Char('e')));
    }

    void tabOrderIsTemplateOrder() {
        // The 27 stops that Tab makes, in order, starting at the list that has the focus when the
        // window opens. A new control that takes Tab needs its place in this list, or the walk
        // below comes out different.
        const QList<QWidget*> expected = {c_.serverList,  c_.addButton,      c_.deleteButton,
                                          c_.upButton,    c_.downButton,     c_.refreshButton,
                                          c_.timeoutEdit, c_.recursionCheck, c_.reverseCombo,
                                          c_.typeList,    c_.uncheckAllButton,
                                          dialog_->findChild<QWidget*>(QStringLiteral("compareCheck")),
                                          Control<QWidget>(QStringLiteral("traceCheck")),
                                          Control<QWidget>(QStringLiteral("rootHintsEdit")), c_.nameCombo,
                                          c_.queryButton, reinterpret_cast<QWidget*>(c_.outputList),
                                          c_.clearOutputCheck, c_.onePerTypeCheck,
                                          dialog_->findChild<QWidget*>(QStringLiteral("repeatSpin")),
                                          c_.tcpRetryCheck, c_.ednsCheck,
                                          dialog_->findChild<QWidget*>(QStringLiteral("ixfrSerialEdit")),
                                          Control<QWidget>(QStringLiteral("validateCheck")),
                                          Control<QWidget>(QStringLiteral("trustAnchorEdit")),
                                          c_.aboutButton, c_.closeButton};
        QList<QWidget*> seen;
        QWidget* w = expected.first();
        for (int i = 0; i < expected.size(); ++i) {
            seen << w;
            // Moves on at least one widget and then skips what is no stop of its own: widgets that
            // do not take Tab, hidden ones, and those nested inside another control, whose parent
            // is not the page that holds the server list. The focus chain is a ring and the
            // starting widget meets the conditions, so the loop ends.
            do {
                w = w->nextInFocusChain();
            } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || w->parentWidget() != c_.serverList->parentWidget());
        }
        QCOMPARE(seen, expected);
        // The arrows beside the time-out take the focus neither by Tab nor by click, so using them
        // leaves the focus where it was.
        QCOMPARE(c_.timeoutSpin->UpArrow()->focusPolicy(), Qt::NoFocus);
    }

    void typeList_data() {
        // The row is a flat number that counts types through all groups and leaves out the
        // captions: "Common" takes 0 to 8, "Other" 9 to 58 and "Newer" 59 to 76. The table
        // includes the first and last row of each group, where a miscount would show first.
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
        // OPT (41) is not offered: the rows after it move up by one.
        QTest::newRow("40 DS") << 40 << "Other" << 43u << "DS" << "";
        QTest::newRow("56 ANY") << 56 << "Other" << 255u << "ANY" << "";
        QTest::newRow("58 WINSR") << 58 << "Other" << 65282u << "WINSR" << "";
        QTest::newRow("59 SSHFP") << 59 << "Newer" << 44u << "SSHFP" << "";
        QTest::newRow("71 HTTPS") << 71 << "Newer" << 65u << "HTTPS" << "";
        QTest::newRow("76 CAA") << 76 << "Newer" << 257u << "CAA" << "";
    }
    void typeList() {
        QFETCH(int, row);
        QFETCH(QString, group);
        QFETCH(uint, code);
        QFETCH(QString, mnemonic);
        QFETCH(QString, description);
        const QModelIndex item = test::TypeRow(c_.typeList, row);
        QVERIFY(item.isValid());
        QCOMPARE(item.parent().data().toString(), group);
        // The numeric type code travels in the item's user data, beside the mnemonic that is
        // displayed. The two are checked separately because a right caption over a wrong code
        // would send the wrong question.
        QCOMPARE(item.data(Qt::UserRole).toUInt(), code);
        QCOMPARE(item.data().toString(), mnemonic);
        // The description is the second column of the same row. Types without one have an empty
        // text there, which typeDescriptionsCanBeRead() skips.
        QCOMPARE(item.siblingAtColumn(1).data().toString(), description);
        QVERIFY(item.flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(item.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void typeListGroups() {
        QTreeView* list = c_.typeList;
        const QAbstractItemModel* model = list->model();
        QVERIFY(list->isHeaderHidden());
        QCOMPARE(model->rowCount(), 3);
        const QStringList names = {"Common", "Other", "Newer"};
        // 9 + 50 + 18 makes the 77 rows checked below. Adding a type changes one of these sizes,
        // the total, and the flat row number of the types that come after it, which other tests
        // use as constants.
        const int sizes[] = {9, 50, 18};  // OPT is never asked: not offered
        for (int g = 0; g < 3; ++g) {
            const QModelIndex group = model->index(g, 0);
            QCOMPARE(group.data().toString(), names[g]);
            QCOMPARE(model->rowCount(group), sizes[g]);
            QVERIFY(list->isExpanded(group));
            // A caption across both columns, which takes neither a tick nor the selection.
            QVERIFY(list->isFirstColumnSpanned(g, QModelIndex()));
            // An invalid value, unlike Qt::Unchecked, makes the view draw no check box at all. The
            // flags on the next line confirm it from the other side: enabled alone, so neither
            // selectable nor checkable.
            QVERIFY(!group.data(Qt::CheckStateRole).isValid());
            QCOMPARE(group.flags(), Qt::ItemIsEnabled);
        }
        QCOMPARE(test::TypeRowCount(list), 77);
        // "Other" and "Newer" are each in ascending code order, and every row's item data is the
        // table's code.
        QCOMPARE(PickerTypes().size(), size_t(77));
        // Holds the code of the row before, so that each code from row 9 on can be compared with
        // its neighbour.
        uint previous = 0;
        for (int i = 0; i < 77; ++i) {
            const uint code = test::TypeRow(list, i).data(Qt::UserRole).toUInt();
            QCOMPARE(code, uint(PickerTypes()[i]->code));
            QVERIFY(code != 41);
            // Row 59 opens "Newer", whose codes start low again: SSHFP is 44 while the row before
            // it, WINSR, is 65282. Without the reset the ascending check would fail at the border
            // of the two groups.
            if (i == 59) previous = 0;
            // The first nine rows are exempt because "Common" is not sorted by code: it starts 1,
            // 28, 33 and has PTR (12) after them.
            if (i >= 9) {
                QVERIFY(code > previous);
                previous = code;
            }
        }
    }

    // The settings column keeps its width, so a description cut by its column (at any window
    // size) is read whole in its tool tip.
    void typeDescriptionsCanBeRead() {
        QTreeView* list = c_.typeList;
        // Made larger on purpose: extra window width must not be taken as the cure, since the type
        // list keeps its own width.
        dialog_->resize(dialog_->size() + QSize(400, 300));
        QTRY_COMPARE(dialog_->size(), dialog_->minimumSize() + QSize(400, 300));
        const QFontMetrics metrics(list->font());
        bool anyCut = false;
        for (int i = 0; i < test::TypeRowCount(list); ++i) {
            const QModelIndex row = test::TypeRow(list, i).siblingAtColumn(1);
            const QString text = row.data().toString();
            // A description counts as cut when its width plus 8 pixels of room exceeds the column.
            // A text of 100 pixels in a column of 105 is therefore cut, as 108 > 105, and must
            // have its full wording in the tool tip.
            if (text.isEmpty() || metrics.horizontalAdvance(text) + 8 <= list->columnWidth(1)) continue;
            anyCut = true;
            QCOMPARE(row.data(Qt::ToolTipRole).toString(), text);
        }
        QVERIFY2(anyCut, "no description is cut: the check shows nothing");
    }

    // The user ticks types with the mouse on a check box and with Space on the focused row,
    // reached with Tab and the arrow keys or by a click; a group caption takes neither. The
    // model checker watches every change the view makes.
    void typesTickedByMouseAndKeyboard() {
        QTreeView* list = c_.typeList;
        QAbstractItemModelTester checker(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The test follows the keyboard focus, and QApplication::focusWidget() is dependable only
        // while the window is the active one.
        dialog_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        // Finds the check box inside a row by asking the style, as the view's delegate does. The
        // row's rectangle and the flag for a check indicator must be set first, or the style has
        // no box to place. Clicking the middle of the row instead would select it without ticking
        // it, which is the case tested further down.
        auto clickCheckBox = [list](const QModelIndex& row) {
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.rect = list->visualRect(row);
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
        };
        const QModelIndex ns = test::TypeRow(list, 3);
        clickCheckBox(ns);
        QCOMPARE(TickedTypes(), QStringList{"NS"});
        // The same click again must take the tick away, so the box is shown to toggle and not just
        // to set.
        clickCheckBox(ns);
        QVERIFY(TickedTypes().isEmpty());

        // Tab from the reverse-lookup box lands on the "Common" caption; Space there ticks nothing.
        c_.reverseCombo->setFocus(Qt::TabFocusReason);
        // The list has no current row yet, so the first Tab into it makes its first item current,
        // and that is a caption. Down then moves to row 0, the A type, which can be selected.
        QTest::keyClick(c_.reverseCombo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Common"));
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(TickedTypes().isEmpty());
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->selectionModel()->selectedRows(), QModelIndexList{test::TypeRow(list, 0)});
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(TickedTypes(), QStringList{"A"});

        // A click on a mnemonic selects its row without ticking it; Space ticks it.
        const QModelIndex mx = test::TypeRow(list, 7);
        // The centre of the mnemonic's cell lies on the text and away from the check box. That
        // makes this click a selection, and the ticks must stay as they were until Space is
        // pressed.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(mx).center());
        QCOMPARE(list->selectionModel()->selectedRows(), QModelIndexList{mx});
        QCOMPARE(TickedTypes(), QStringList{"A"});
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(TickedTypes(), (QStringList{"A", "MX"}));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(TickedTypes(), QStringList{"A"});

        // A caption is neither selected nor ticked by a click, and the groups stay open.
        const QModelIndex other = list->model()->index(1, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(other).center());
        // A tree view by default folds an item on a double click. The checks after it show that
        // the group stays expanded, and that the click on the caption has cleared the selection
        // left on MX.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(other).center());
        QVERIFY(list->selectionModel()->selectedRows().isEmpty());
        QVERIFY(list->isExpanded(other));
        QCOMPARE(TickedTypes(), QStringList{"A"});
    }

    // The query asks for the ticked types in the picker's row order, whatever order they were
    // ticked in; a code the picker has no row for ticks nothing.
    void tickedTypesInRowOrder() {
        // Works on a model of its own without the dialog, so the result depends on the model's
        // order alone and not on how a view delivers the clicks.
        CQueryTypeModel model;
        QAbstractItemModelTester checker(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Ticked in a deliberately mixed order. PTR (12) comes before MD (3) in the result because
        // PTR stands in "Common" at row 6 and MD opens "Other" at row 9, so sorting by code would
        // be wrong.
        for (uint16_t code : {257, 3, 12, 1, 65}) QVERIFY(model.SetTicked(code, true));
        // The return value tells whether the code has a row. A refused code must also leave the
        // set alone, which the next comparison proves.
        QVERIFY(!model.SetTicked(42, true));
        QCOMPARE(model.TickedCodes(), (std::vector<uint16_t>{1, 12, 3, 65, 257}));
        QVERIFY(model.SetTicked(12, false));
        QCOMPARE(model.TickedCodes(), (std::vector<uint16_t>{1, 3, 65, 257}));
        model.UncheckAll();
        QVERIFY(model.TickedCodes().empty());
    }

    void uncheckAll() {
        // A, PTR, MX and SSHFP: rows from the first and from the last group, so clearing a single
        // group would not be enough.
        for (int row : {0, 6, 7, 59}) test::TickType(c_.typeList, row);
        c_.reverseCombo->setCurrentIndex(1);
        QTest::mouseClick(c_.uncheckAllButton, Qt::LeftButton);
        QVERIFY(TickedTypes().isEmpty());
        // Unticking PTR through the button does not feed back into the reverse-lookup box. The
        // link runs from the box to the tick.
        QCOMPARE(c_.reverseCombo->currentIndex(), 1);
    }

    // The reverse-lookup box ticks PTR for IPv4 and IPv6 and clears it for "No", whatever the
    // user did to the row by hand.
    void reverseLookupTicksPtr_data() {
        // In the last row PTR is ticked by hand and the keys go to IPv4 and back. The box has to
        // leave "No" and return to it for the choice to be made anew, and that choice then removes
        // the tick.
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
        const QModelIndex ptr = test::TypeRowOfCode(c_.typeList, 12);
        QCOMPARE(ptr.data().toString(), QStringLiteral("PTR"));
        // Set through the model, the same path a tick in the view takes, so no mouse position is
        // needed.
        if (ptrTickedByHand) c_.typeList->model()->setData(ptr, Qt::Checked, Qt::CheckStateRole);
        c_.reverseCombo->setFocus();
        for (int key : keys) QTest::keyClick(c_.reverseCombo, Qt::Key(key));
        QCOMPARE(test::TypeTicked(ptr), ptrTicked);
        // Also rules out that the box touches some other type: at most the PTR tick may exist.
        QCOMPARE(TickedTypes().size(), ptrTicked ? 1 : 0);
    }

    void timeoutBox() {
        QLineEdit* edit = c_.timeoutEdit;
        edit->clear();
        // The keys arrive one by one: a, the dash and b are refused, 1 and 2 are taken, and 3 no
        // longer fits in two characters. What remains is "12".
        QTest::keyClicks(edit, "a1-b23");
        QCOMPARE(edit->text(), QStringLiteral("12"));  // digits only, two at most
        edit->setText("98");
        // Two clicks from 98 would make 100, so the second one must stop at 99, the largest number
        // the two-digit box can hold. The same is done below at the other end, where two steps
        // down from 1 must stop at 0 and not turn negative or wrap round.
        QTest::mouseClick(c_.timeoutSpin->UpArrow(), Qt::LeftButton);
        QTest::mouseClick(c_.timeoutSpin->UpArrow(), Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("99"));
        edit->setText("1");
        QTest::mouseClick(c_.timeoutSpin->DownArrow(), Qt::LeftButton);
        QTest::mouseClick(c_.timeoutSpin->DownArrow(), Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("0"));
        // The arrow key pressed in the edit itself has the effect of a click on the up arrow: 0
        // becomes 1.
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->text(), QStringLiteral("1"));
        // The empty box reads as 0 and a leading zero has no meaning of its own, so "07" is 7.
        QCOMPARE(LeadingNumber(""), 0);
        QCOMPARE(LeadingNumber("07"), 7);
    }

    void nameBoxLimit() {
        // Typed and not set through setText(), so the limit is tested the way a user meets it: 45
        // of the 300 characters are dropped.
        QTest::keyClicks(c_.nameEdit, QString(300, u'a'));
        QCOMPARE(c_.nameEdit->text().size(), 255);
    }

    void tooltipsOnImageButtonsOnly() {
        QCOMPARE(c_.addButton->toolTip(), QStringLiteral("Add New Server"));
        QCOMPARE(c_.deleteButton->toolTip(), QStringLiteral("Delete Server"));
        QCOMPARE(c_.upButton->toolTip(), QStringLiteral("Move Up"));
        QCOMPARE(c_.downButton->toolTip(), QStringLiteral("Move Down"));
        // Counts the tool tips set on widgets. Those of the type list's descriptions come from the
        // model's tool tip role and do not count here, so the four buttons above must be the whole
        // sum.
        int withTip = 0;
        for (QWidget* w : dialog_->findChildren<QWidget*>()) withTip += w->toolTip().isEmpty() ? 0 : 1;
        QCOMPARE(withTip, 4);
    }

    // "&Close" and the close box end the dialog, Escape does not; Enter outside a push button presses
    // Query (here the name is empty: the warning comes) and Enter on a push button clicks it.
    void waysToEnd_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("pressesQuery");
        QTest::newRow("Escape") << "escape" << false << false;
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
        // Both spies are in place before the action, because they record just the signals sent
        // after they are created.
        QSignalSpy finished(dialog_.get(), &QDialog::finished);
        QSignalSpy query(c_.queryButton, &QPushButton::clicked);
        test::MessageBoxCatcher box;
        // One ticked type serves two purposes: with the name empty it leaves the name as the thing
        // to warn about, and in the Uncheck All case its disappearance proves that the button was
        // pressed.
        test::TickType(c_.typeList, 0);
        if (how == "escape") {
            QTest::keyClick(c_.serverList, Qt::Key_Escape);
        } else if (how == "close") {
            QTest::mouseClick(c_.closeButton, Qt::LeftButton);
        } else if (how == "closebox") {
            dialog_->close();
        } else if (how == "enter-name") {
            c_.nameEdit->setFocus();
            // Return on the main keys here and Enter on the keypad below are different key codes
            // to Qt, so the two cases cover both.
            QTest::keyClick(c_.nameEdit, Qt::Key_Return);
        } else if (how == "enter-timeout") {
            c_.timeoutEdit->setFocus();
            QTest::keyClick(c_.timeoutEdit, Qt::Key_Enter, Qt::KeypadModifier);
        } else {
            c_.uncheckAllButton->setFocus();
            QTest::keyClick(c_.uncheckAllButton, Qt::Key_Return);
            QVERIFY(TickedTypes().isEmpty());  // the button was clicked
        }
        QCOMPARE(finished.size(), ends ? 1 : 0);
        QCOMPARE(dialog_->isVisible(), !ends);
        // Query is the default button, yet Enter on a focused push button must go to that button
        // alone. For Uncheck All the expected number of clicks on Query is therefore 0.
        QCOMPARE(query.size(), pressesQuery ? 1 : 0);
        if (pressesQuery) QTRY_COMPARE(box.text, MessageEnterName());
    }

    void warnings_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tickType");
        QTest::addColumn<bool>("tickServers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("titleRowWritten");
        // The last column records how far the query got before the warning. A missing name or type
        // stops it before anything is written, while a missing server is noticed after the
        // "Resolving" row is already in the output.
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
        c_.nameEdit->setText(name);
        if (tickType) test::TickType(c_.typeList, 0);
        if (!tickServers)
            for (int i = 0; i < c_.serverList->model()->rowCount(); ++i)
                c_.serverList->model()->setData(c_.serverList->model()->index(i, 0), Qt::Unchecked,
                                                      Qt::CheckStateRole);
        // Has to exist before the click, so that it is ready when the message box opens.
        test::MessageBoxCatcher box;
        // Puts the focus away from the name box, so that finding it there later shows that the
        // warning for an empty name moved it.
        c_.serverList->setFocus();
        QTest::mouseClick(c_.queryButton, Qt::LeftButton);
        QTRY_COMPARE(box.count, 1);
        QCOMPARE(box.title, QStringLiteral("Vexor"));
        QCOMPARE(box.text, message);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QTRY_VERIFY(!dialog_->QueryRunning());
        const QStringList rows = test::RowTexts(dialog_->Log());
        if (titleRowWritten) {
            QCOMPARE(rows, QStringList{QStringLiteral("Resolving example.test...")});
            QCOMPARE(c_.queryButton->text(), QStringLiteral("&Query"));
        } else {
            QVERIFY(rows.isEmpty());
        }
        // The typed name is shown as it is, never as mark-up.
        if (QByteArray(QTest::currentDataTag()) == "name without IDNA form") QCOMPARE(box.textFormat, Qt::PlainText);
        // Asks the dialog and not the application: a window remembers its own focus widget even
        // while it is not the active one, as can happen just after a message box closes.
        if (message == MessageEnterName()) QTRY_COMPARE(dialog_->focusWidget(), c_.nameCombo);
        // Gives a second message box time to appear. The count read before would not notice one
        // that comes slightly later.
        QTest::qWait(50);
        QCOMPARE(box.count, 1);
    }

    void aboutGoesToTheApplication() {
        // The dialog does no more than send a signal. The box itself belongs to CVexorApp, which
        // is why the second half of this test calls the application directly.
        QSignalSpy about(dialog_.get(), &CMainDialog::appAboutRequested);
        QTest::mouseClick(c_.aboutButton, Qt::LeftButton);
        QCOMPARE(about.size(), 1);

        CVexorApp app;
        QString title;
        // Must be set up before OnAppAbout(), because the call does not come back while the modal
        // box is open. The timer fires inside the box's own event loop, notes the title and closes
        // it; if no box were open the title would stay empty and the comparison fail.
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
        // The window grows by 200 and 150, and each row says which part of that its control
        // receives as movement and which as size. The trust anchor field, for example, goes down
        // by 150 and becomes 200 wider, while About moves by both amounts and keeps its size.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("change");  // dx, dy, dw, dh for a window 200 wider and 150 taller
        QTest::newRow("server list") << QString("serverList") << QRect(0, 0, 0, 0);
        QTest::newRow("recursion") << QString("recursionCheck") << QRect(0, 0, 0, 0);
        QTest::newRow("type list") << QString("typeList") << QRect(0, 0, 0, 150);
        QTest::newRow("Uncheck All") << QString("uncheckAllButton") << QRect(0, 150, 0, 0);
        QTest::newRow("name box") << QString("nameCombo") << QRect(0, 0, 200, 0);
        QTest::newRow("root hints field") << QString("rootHintsEdit") << QRect(0, 0, 200, 0);
        QTest::newRow("trace check box") << QString("traceCheck") << QRect(0, 0, 0, 0);
        QTest::newRow("Query") << QString("queryButton") << QRect(200, 0, 0, 0);
        QTest::newRow("output list") << QString("outputList") << QRect(0, 0, 200, 150);
        QTest::newRow("clear check box") << QString("clearOutputCheck") << QRect(0, 150, 0, 0);
        QTest::newRow("EDNS check box") << QString("ednsCheck") << QRect(0, 150, 0, 0);
        QTest::newRow("validate check box") << QString("validateCheck") << QRect(0, 150, 0, 0);
        QTest::newRow("trust anchor field") << QString("trustAnchorEdit") << QRect(0, 150, 200, 0);
        QTest::newRow("About") << QString("aboutButton") << QRect(200, 150, 0, 0);
        QTest::newRow("Close") << QString("closeButton") << QRect(200, 150, 0, 0);
    }
    void resizing() {
        QFETCH(QString, name);
        QFETCH(QRect, change);
        QWidget* w = Control<QWidget>(name);
        QVERIFY(w);
        const QRect before = w->geometry();
        const QSize base = dialog_->size();
        QCOMPARE(dialog_->minimumSize(), base);
        dialog_->resize(base + QSize(200, 150));
        QTRY_COMPARE(dialog_->size(), base + QSize(200, 150));
        const QRect after = w->geometry();
        // Packs the four differences into one QRect to match the table. It is no place on the
        // screen, merely four numbers compared at once.
        QCOMPARE(QRect(after.x() - before.x(), after.y() - before.y(), after.width() - before.width(),
                       after.height() - before.height()),
                 change);
        // The output column follows the list's width.
        QVERIFY(c_.outputList->columnWidth(0) > c_.outputList->viewport()->width() - 40);
    }

    // The size at start: the remembered one, never below the template's, never beyond the screen.
    void fitWindow_data() {
        QTest::addColumn<QSize>("remembered");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("size");
        // The template's size for this table. It must stay equal to the first argument in
        // fitWindow(), which repeats the numbers.
        const QSize base(1000, 650);
        // An invalid QSize stands for a profile without a remembered size.
        QTest::newRow("nothing remembered") << QSize() << QSize(1920, 1050) << base << base;
        QTest::newRow("remembered larger") << QSize(1200, 800) << QSize(1920, 1050) << base << QSize(1200, 800);
        QTest::newRow("remembered smaller") << QSize(600, 400) << QSize(1920, 1050) << base << base;
        QTest::newRow("remembered beyond the screen") << QSize(3000, 2000) << QSize(1920, 1050) << base << QSize(1920, 1050);
        // Here the screen wins over the template: the minimum shrinks to 640 x 420 along with the
        // size, since a window held at 1000 x 650 could not fit. In the other rows the minimum
        // stays at the template's size.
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
        // The minimum has to go first. It equals the template's size, and resize() would not go
        // below it.
        dialog_->setMinimumSize(small);
        dialog_->resize(small);
        QTRY_COMPARE(dialog_->size(), small);

        // The widget that directly holds the controls. Their geometries are in its coordinates, so
        // the checks for cuts and overlaps stay meaningful when the window shows just a part of
        // it.
        QWidget* page = c_.serverList->parentWidget();
        // Direct and visible children alone: a widget inside another control, such as the edit in
        // the name box, lies within its parent and would be reported as an overlap.
        QList<QWidget*> controls;
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) controls << w;
        // Builds the description for failure messages from caption, object name and class, since
        // labels and some other widgets may lack one of them.
        auto name = [](const QWidget* w) {
            const auto* b = qobject_cast<const QAbstractButton*>(w);
            const auto* l = qobject_cast<const QLabel*>(w);
            return (b ? b->text() : l ? l->text() : QString()) + u' ' + w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className());
        };
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QWidget* a = controls[i];
            QVERIFY2(page->rect().contains(a->geometry()), qPrintable(name(a) + " is cut"));
            // Having no overlap is not enough: a button squeezed below its size hint would cut its
            // own caption. Buttons without text are left out.
            if (auto* b = qobject_cast<QAbstractButton*>(a); b && !b->text().isEmpty())
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(name(b) + " is narrower than its caption"));
            // Starts behind i, so each pair is compared once and no control with itself.
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!a->geometry().intersects(controls[j]->geometry()),
                         qPrintable(name(a) + " overlaps " + name(controls[j])));
        }

        // The mouse reaches the rest through a scroll bar in each direction the window is short
        // of (the other bar may follow, for the room the first one takes); none at full size.
        auto scrollBars = [&] {
            QList<Qt::Orientation> shown;
            // The lists inside the page have scroll bars of their own. Those are left out, so what
            // remains are the bars that scroll the page.
            for (QScrollBar* bar : dialog_->findChildren<QScrollBar*>())
                if (bar->isVisible() && !page->isAncestorOf(bar)) shown << bar->orientation();
            return shown;
        };
        // Polled, because the bars appear with the layout that follows the resize. "half width"
        // demands the horizontal bar and puts up with a vertical one, whose need can arise from
        // the room the first takes.
        if (small.width() < base.width()) QTRY_VERIFY(scrollBars().contains(Qt::Horizontal));
        if (small.height() < base.height()) QTRY_VERIFY(scrollBars().contains(Qt::Vertical));
        if (small == base) QVERIFY(scrollBars().isEmpty());

        // The keyboard reaches Query and Close, and each shows whole.
        dialog_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        for (QWidget* target : {static_cast<QWidget*>(c_.queryButton), static_cast<QWidget*>(c_.closeButton)}) {
            // Forty presses are more than one full round of the 27 stops, so a control that can be
            // reached is reached, and one that cannot ends the loop and fails below.
            for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), target);
            // visibleRegion() leaves out what the surrounding widgets clip, so equality with the
            // full rectangle means that the page was scrolled until the whole button shows.
            QCOMPARE(target->visibleRegion().boundingRect(), target->rect());
        }
        // So does a label's Alt key, from the far corner.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), c_.nameCombo);
        // Where the typing goes is in view.
        const QRect cursor = c_.nameEdit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The cursor is tested and not the whole box, which may not fit: it is 364 units wide,
        // while half of the window's 585 is about 292.
        QVERIFY(c_.nameEdit->visibleRegion().contains(cursor.center()));
    }

    // The size is kept in the profile's own [WINDOW] section; the rest of the file stays.
    // The window goes back where it was, moved wholly onto a screen when it no longer fits there
    // (its title bar included); the first time it is centred.
    void windowIsPlacedOnAScreen_data() {
        // The centred place is (1280 - 880) / 2 = 200 across and (800 - 600 - 24) / 2 = 88 down,
        // where 24 is the title bar height passed by the test. The window hanging off the corner
        // is pulled back to 1280 - 880 = 400 and 800 - 600 - 24 = 176. One larger than the screen
        // starts at (0, 0), which keeps its title bar in reach.
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("remembered");  // (-1, -1): none
        QTest::addColumn<QPoint>("placed");
        const QRect one(0, 0, 1280, 800);
        const QRect right(1280, 0, 2560, 1440);
        QTest::newRow("first start, centred") << QList<QRect>{one} << QSize(880, 600) << QPoint(-1, -1) << QPoint(200, 88);
        QTest::newRow("fits where it was") << QList<QRect>{one} << QSize(880, 600) << QPoint(30, 40) << QPoint(30, 40);
        QTest::newRow("title bar above the top") << QList<QRect>{one} << QSize(880, 600) << QPoint(30, -20) << QPoint(30, 0);
        QTest::newRow("hanging off the bottom right") << QList<QRect>{one} << QSize(880, 600) << QPoint(900, 700) << QPoint(400, 176);
        QTest::newRow("larger than the screen") << QList<QRect>{one} << QSize(1400, 900) << QPoint(10, 10) << QPoint(0, 0);
        QTest::newRow("on the second screen") << QList<QRect>{one, right} << QSize(880, 600) << QPoint(2000, 300) << QPoint(2000, 300);
        QTest::newRow("screen gone: centred on the first")
            << QList<QRect>{one} << QSize(880, 600) << QPoint(2000, 300) << QPoint(200, 88);
    }
    void windowIsPlacedOnAScreen() {
        QFETCH(QList<QRect>, screens);
        QFETCH(QSize, size);
        QFETCH(QPoint, remembered);
        QFETCH(QPoint, placed);
        // Turns the table's marker into an empty optional. A real position of (-1, -1) can
        // therefore not be tested with this table.
        const std::optional<QPoint> kept = remembered == QPoint(-1, -1) ? std::nullopt : std::optional<QPoint>(remembered);
        QCOMPARE(PlaceWindow(screens, screens.first(), size, 24, kept), placed);
    }

    // The latency chart's window goes beside the main one, wholly on the screen.
    void chartWindowIsPlacedBeside_data() {
        // On the right the chart fits when the frame's right edge plus 560 stays within 1280: 700
        // + 560 = 1260. Otherwise the left is tried: 600 - 560 = 40. A frame from 128 to 1152
        // leaves room on neither side, so the chart goes to 1280 - 560 = 720 and covers part of
        // it. A top of 700 is lifted to 800 - 320 - 24 = 456.
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("placed");
        const QSize chart(560, 320);
        QTest::newRow("room on the right") << QRect(0, 100, 700, 500) << QPoint(700, 100);
        QTest::newRow("room on the left only") << QRect(600, 50, 700, 500) << QPoint(40, 50);
        QTest::newRow("no room: at the right edge") << QRect(128, 68, 1024, 640) << QPoint(720, 68);
        QTest::newRow("low on the screen: lifted") << QRect(0, 700, 700, 100) << QPoint(700, 456);
    }
    void chartWindowIsPlacedBeside() {
        QFETCH(QRect, frame);
        QFETCH(QPoint, placed);
        QCOMPARE(PlaceBeside(QRect(0, 0, 1280, 800), frame, QSize(560, 320), 24), placed);
    }

    // The settings of the last run come back: types, options, time-out, the ticks of the servers
    // and the names asked, the most recent first. Other sections keep their bytes.
    void settingsAreRemembered() {
        QTemporaryDir dir;
        const QString path = dir.filePath("vexor.ini");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Other]\nkey=value\n");
        }
        // Nothing listens there: each query ends at once, refused.
        test::TempResolvConf nobody({"127.0.0.93", "127.0.0.94"});
        MainDialogOptions options = nobody.Options();
        // Both dialogs receive these same options, and the shared profile path is the one link
        // between them.
        options.profilePath = path.toStdString();
        auto first = std::make_unique<CMainDialog>(options);
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        test::DialogControls c(*first);
        QAbstractItemModel* servers = c.serverList->model();
        servers->setData(servers->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        test::TickType(c.typeList, 7);   // MX
        test::TickType(c.typeList, 59);  // SSHFP
        c.recursionCheck->setChecked(false);
        c.onePerTypeCheck->setChecked(false);
        c.tcpRetryCheck->setChecked(false);
        c.ednsCheck->setChecked(true);
        c.clearOutputCheck->setChecked(true);
        c.timeoutEdit->setText(QStringLiteral("7"));
        // Three entries but two names: the spaces in front of the second are dropped, and the
        // third is the first again in capitals. It replaces the older spelling and moves to the
        // front, which gives "ONE.vexor.test" and then "two.vexor.test".
        for (const QString& name : {QStringLiteral("one.vexor.test"), QStringLiteral("  two.vexor.test"),
                                    QStringLiteral("ONE.vexor.test")}) {
            c.nameEdit->setText(name);
            QTest::mouseClick(c.queryButton, Qt::LeftButton);
            // Each query must have ended and the button must read "&Query" again before the next
            // click, so that the click starts a new query.
            QTRY_VERIFY_WITH_TIMEOUT(!first->QueryRunning(), 10000);
            QTRY_COMPARE(c.queryButton->text(), QStringLiteral("&Query"));
        }
        QCOMPARE(c.nameCombo->count(), 2);
        // These options are set after the queries have run, so they are stored without having had
        // any influence on them.
        first->findChild<QCheckBox*>(QStringLiteral("traceCheck"))->setChecked(true);
        first->findChild<QLineEdit*>(QStringLiteral("rootHintsEdit"))->setText(QStringLiteral("/tmp/lab.hints"));
        first->findChild<QCheckBox*>(QStringLiteral("compareCheck"))->setChecked(true);
        first->findChild<QSpinBox*>(QStringLiteral("repeatSpin"))->setValue(12);
        first->findChild<QCheckBox*>(QStringLiteral("validateCheck"))->setChecked(true);
        first->findChild<QLineEdit*>(QStringLiteral("trustAnchorEdit"))->setText(QStringLiteral("/tmp/lab.key"));
        // Destroying the first dialog comes before building the second, which has to find the
        // finished profile when it reads it.
        first.reset();

        // Not shown at all: the settings must be in the controls as soon as the constructor
        // returns.
        CMainDialog second(options);
        test::DialogControls d(second);
        QStringList ticked;
        for (int i = 0; i < test::TypeRowCount(d.typeList); ++i)
            if (test::TypeRow(d.typeList, i).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                ticked << test::TypeRow(d.typeList, i).data().toString();
        QCOMPARE(ticked, (QStringList{"MX", "SSHFP"}));
        QVERIFY(!d.recursionCheck->isChecked());
        QVERIFY(!d.onePerTypeCheck->isChecked());
        QVERIFY(!d.tcpRetryCheck->isChecked());
        QVERIFY(d.ednsCheck->isChecked());
        QVERIFY(d.clearOutputCheck->isChecked());
        QCOMPARE(d.timeoutEdit->text(), QStringLiteral("7"));
        QVERIFY(second.findChild<QCheckBox*>(QStringLiteral("traceCheck"))->isChecked());
        QCOMPARE(second.findChild<QLineEdit*>(QStringLiteral("rootHintsEdit"))->text(), QStringLiteral("/tmp/lab.hints"));
        QVERIFY(second.findChild<QCheckBox*>(QStringLiteral("compareCheck"))->isChecked());
        QCOMPARE(second.findChild<QSpinBox*>(QStringLiteral("repeatSpin"))->value(), 12);
        QVERIFY(second.findChild<QCheckBox*>(QStringLiteral("validateCheck"))->isChecked());
        QCOMPARE(second.findChild<QLineEdit*>(QStringLiteral("trustAnchorEdit"))->text(), QStringLiteral("/tmp/lab.key"));
        QAbstractItemModel* kept = d.serverList->model();
        // The ticks come back by server: the first was left ticked and the second unticked above,
        // so a single state applied to both rows would fail.
        QCOMPARE(kept->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(kept->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // An editable drop-down, the latest first, a name asked again only once; the box is empty.
        QVERIFY(d.nameCombo->isEditable());
        QCOMPARE(d.nameCombo->count(), 2);
        QCOMPARE(d.nameCombo->itemText(0), QStringLiteral("ONE.vexor.test"));
        QCOMPARE(d.nameCombo->itemText(1), QStringLiteral("two.vexor.test"));
        QVERIFY(d.nameEdit->text().isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The foreign section must still stand at the very start with the same bytes, so the
        // dialog's own settings may come only after it.
        QVERIFY(f.readAll().startsWith("[Other]\nkey=value\n"));
    }

    // Typing a mnemonic in the type list reaches its row; Space ticks it.
    void typingAMnemonicFindsTheType() {
        QTreeView* list = c_.typeList;
        list->setFocus();
        // The letters arrive without a pause, so the view takes them as one search text. The whole
        // word is needed, since S alone also fits SRV, which stands further up.
        QTest::keyClicks(list, QStringLiteral("SSHFP"));
        QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("SSHFP"));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(TickedTypes(), QStringList{"SSHFP"});
    }

    void windowSizeIsRemembered() {
        QTemporaryDir dir;
        const QString path = dir.filePath("vexor.ini");
        // Has a comment line, a section the program knows and one it does not, to see whether
        // saving the size disturbs its surroundings.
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
        // Larger than the start size on both axes and by different amounts, so a size left at the
        // default or with its sides swapped would be noticed.
        const QSize wanted = first->size() + QSize(120, 80);
        first->resize(wanted);
        first->reject();
        first.reset();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        QVERIFY2(after.startsWith("; kept\n"), after.constData());
        QVERIFY(after.contains("[Other]\nkey=value\n"));
        // Requires the section as one block with width before height, so the order and the
        // spelling of the keys are fixed by this test.
        QVERIFY(after.contains(QStringLiteral("[WINDOW]\nWidth=%1\nHeight=%2\n").arg(wanted.width()).arg(wanted.height()).toLatin1()));

        CMainDialog second(options);
        QCOMPARE(second.size(), wanted);
    }

    // Every control that takes the keyboard focus shows it, the picture buttons too.
    void focusIsVisible_data() {
        // The server list is absent because it has the focus from the start, and its first picture
        // would already show it.
        QTest::addColumn<QString>("name");
        for (const char* name : {"addButton", "refreshButton", "timeoutEdit", "recursionCheck", "reverseCombo",
                                 "uncheckAllButton", "nameCombo", "queryButton", "outputList", "clearOutputCheck",
                                 "aboutButton", "closeButton"})
            QTest::newRow(name) << QString(name);
    }
    void focusIsVisible() {
        QFETCH(QString, name);
        QWidget* w = Control<QWidget>(name);
        QVERIFY(w);
        dialog_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
        // Taken before the focus arrives, as the picture to compare with. The window is activated
        // beforehand, so that a change from inactive to active colours is not mistaken for the
        // focus mark.
        const QImage without = w->grab().toImage();
        // Reached with Tab, as a keyboard user does.
        for (int i = 0; i < 40 && QApplication::focusWidget() != w; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Makes sure the walk with Tab arrived before the second picture is taken; otherwise the
        // comparison would say nothing about this control.
        QCOMPARE(QApplication::focusWidget(), w);
        QVERIFY2(w->grab().toImage() != without, "no visible difference with the focus");
    }
};

// Supplies main() with a QApplication and runs the private slots, pairing each with the slot of
// the same name ending in _data. Since the class with Q_OBJECT is defined in a .cpp file, the
// generated .moc file has to be included after it, and its name follows the name of this source
// file.
QTEST_MAIN(TestMainDialog)
#include "main_dialog_test.moc"
