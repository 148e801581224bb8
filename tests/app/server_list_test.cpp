// The server list in the window: the Add dialog, delete, move, Refresh and the profile, a
// restart, and names looked up in the background by an injected lookup the test holds back.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <net/if.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "app/dns_address_dialog.h"
#include "app/main_dialog.h"
#include "app/server_list_model.h"
#include "app/server_list_view.h"
#include "ui_test_support.h"

using namespace vexor;
using namespace vexor::app;

namespace {

// A name lookup that waits until the test opens the gate, then answers every address alike.
struct LookupGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int finished = 0;
    std::string answer;

    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }
    int Finished() {
        std::lock_guard<std::mutex> lock(mutex);
        return finished;
    }
    static NameLookup Lookup(const std::shared_ptr<LookupGate>& gate) {
        return [gate](const SocketAddress&) -> std::optional<std::string> {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
            ++gate->finished;
            if (gate->answer.empty()) return std::nullopt;
            return gate->answer;
        };
    }
};

// Runs `act` on the Add dialog as soon as it is the modal window.
void OnAddressDialog(std::function<void(CDnsAddressDialog*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<CDnsAddressDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

QStringList FileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

}  // namespace

class TestServerList : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempResolvConf> resolv_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<LookupGate> gate_;
    std::unique_ptr<CMainDialog> dialog_;
    test::DialogControls c_;

    QString ProfilePath() const { return dir_->filePath(QStringLiteral("vexor.ini")); }

    void Open(const QStringList& adapterServers) {
        resolv_ = std::make_unique<test::TempResolvConf>(adapterServers);
        Reopen();
    }
    // A new dialog on the same system servers, profile and lookup.
    void Reopen() {
        MainDialogOptions options = resolv_->Options();
        options.profilePath = ProfilePath().toStdString();
        options.nameLookup = LookupGate::Lookup(gate_);
        dialog_ = std::make_unique<CMainDialog>(options);
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        c_ = test::DialogControls(*dialog_);
        QVERIFY(c_.Complete());
    }
    QAbstractItemModel* Model() const { return c_.serverList->model(); }
    QString Text(int row, int column) const { return Model()->index(row, column).data().toString(); }
    bool Ticked(int row) const { return Model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked; }
    void SetTicked(int row, bool ticked) {
        Model()->setData(Model()->index(row, 0), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    QStringList Addresses() const {
        QStringList out;
        for (int i = 0; i < Model()->rowCount(); ++i) out << Text(i, 0);
        return out;
    }
    QString Buttons() const {
        return QStringLiteral("%1%2%3")
            .arg(c_.deleteButton->isEnabled() ? 'D' : '-')
            .arg(c_.upButton->isEnabled() ? 'U' : '-')
            .arg(c_.downButton->isEnabled() ? 'N' : '-');
    }
    // Clicks a row's name, as the user selects a row.
    void ClickRow(int row) {
        const QRect r = c_.serverList->visualRect(Model()->index(row, 1));
        QTest::mouseClick(c_.serverList->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Clicks a row's check box.
    void ClickCheckBox(int row) {
        QStyleOptionViewItem option;
        option.initFrom(c_.serverList);
        option.rect = c_.serverList->visualRect(Model()->index(row, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = c_.serverList->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option,
                                                                      c_.serverList);
        QTest::mouseClick(c_.serverList->viewport(), Qt::LeftButton, {}, box.center());
    }
    void AddThroughDialog(const QString& text) {
        OnAddressDialog([text](CDnsAddressDialog* d) {
            QTest::keyClicks(d->edit, text);
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        QTest::mouseClick(c_.addButton, Qt::LeftButton);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        gate_ = std::make_shared<LookupGate>();
        gate_->open = true;
    }
    void cleanup() {
        dialog_.reset();
        gate_->Open();  // lookups still held back end now
    }

    // A new last row, ticked, selected, fully in view, custom; its name shows "Unknow" while
    // its lookup waits for a free pool thread, then the lookup's answer.
    void addServerThroughTheDialog() {
        gate_->open = false;
        gate_->answer = "ns1.vexor.test";
        QStringList many;
        for (int i = 1; i <= 12; ++i) many << QStringLiteral("192.0.2.%1").arg(i);
        Open(many);
        AddThroughDialog(QStringLiteral("192.0.2.53"));

        QCOMPARE(Model()->rowCount(), 13);
        const QModelIndex added = Model()->index(12, 0);
        QCOMPARE(added.data().toString(), QStringLiteral("192.0.2.53"));
        QVERIFY(Ticked(12));
        QCOMPARE(c_.serverList->SelectedRow(), 12);
        QVERIFY(c_.serverList->viewport()->rect().contains(c_.serverList->visualRect(added)));
        QVERIFY(c_.serverList->visualRect(Model()->index(0, 0)).bottom() < 0);  // it had to scroll
        QCOMPARE(added.data(CServerListModel::CustomRole).toBool(), true);
        QCOMPARE(Model()->index(0, 0).data(CServerListModel::CustomRole).toBool(), false);
        QCOMPARE(Buttons(), QStringLiteral("DU-"));

        // Queued behind the held lookups of the system's servers: the pool is busy.
        QCOMPARE(Text(12, 1), QStringLiteral("Unknow"));
        gate_->Open();
        QTRY_COMPARE(Text(12, 1), QStringLiteral("ns1.vexor.test"));
        QTRY_COMPARE(Text(0, 1), QStringLiteral("ns1.vexor.test"));
        // The name column was fitted to the names.
        QVERIFY(c_.serverList->columnWidth(1) > c_.serverList->fontMetrics().horizontalAdvance("ns1.vexor.test"));
    }

    void addressDialogOkFollowsTheEdit() {
        CDnsAddressDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Add TCP/IP DNS Server"));
        QCOMPARE(QApplication::focusWidget(), d.edit);
        QVERIFY(!d.okButton->isEnabled());
        QTest::keyClick(d.edit, Qt::Key_1);
        QVERIFY(d.okButton->isEnabled());
        QTest::keyClick(d.edit, Qt::Key_Backspace);
        QVERIFY(!d.okButton->isEnabled());
        QTest::keyClick(d.edit, Qt::Key_Return);  // a disabled OK takes no Enter
        QVERIFY(d.isVisible());
    }

    void addressDialogRejectsAnInvalidAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("three groups") << "1.2.3";
        // A leading 0 makes a group octal for the classic conversion, where 8 and 9 are no digits.
        QTest::newRow("08 in the first group") << "08.8.8.8";
        QTest::newRow("09 in the last group") << "1.2.3.09";
        QTest::newRow("IPv6, a group too many") << "1:2:3:4:5:6:7:8:9";
        QTest::newRow("IPv6, no hex digit") << "2001:db8::g";
        QTest::newRow("IPv6 in brackets") << "[::1]";
        QTest::newRow("IPv6, empty zone") << "::1%";
        QTest::newRow("IPv6, no such interface") << "fe80::1%nosuch0";
        QTest::newRow("IPv6, two zones") << "fe80::1%lo%lo";
        QTest::newRow("IPv6 and a port") << "[2001:db8::53]:53";
        QTest::newRow("a name") << "localhost";
    }
    void addressDialogRejectsAnInvalidAddress() {
        QFETCH(QString, text);
        CDnsAddressDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(d.edit, text);
        d.okButton->setFocus();
        test::MessageBoxCatcher box;
        QTest::mouseClick(d.okButton, Qt::LeftButton);
        QTRY_COMPARE(box.count, 1);
        QCOMPARE(box.title, QStringLiteral("Vexor"));
        QCOMPARE(box.text, QStringLiteral("Invalid IP address"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(d.isVisible());
        QCOMPARE(d.edit->text(), text);
        QTRY_COMPARE(d.focusWidget(), d.edit);
    }

    void addressDialogAccepts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("family");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "192.168.0.1" << AF_INET << QByteArray("\xc0\xa8\x00\x01", 4) << "192.168.0.1";
        QTest::newRow("octal group, as inet_addr reads it")
            << "010.0.0.1" << AF_INET << QByteArray("\x08\x00\x00\x01", 4) << "8.0.0.1";
        QTest::newRow("IPv6 loopback") << "::1" << AF_INET6 << QByteArray(15, '\0') + '\x01' << "::1";
        QTest::newRow("IPv6 short") << "2001:db8::53" << AF_INET6
                                    << QByteArray("\x20\x01\x0d\xb8", 4) + QByteArray(11, '\0') + '\x53'
                                    << "2001:db8::53";
        QTest::newRow("IPv6 full, upper case") << "2001:0DB8:0000:0000:0000:0000:0000:0053" << AF_INET6
                                               << QByteArray("\x20\x01\x0d\xb8", 4) + QByteArray(11, '\0') + '\x53'
                                               << "2001:db8::53";
        QTest::newRow("IPv6 with a zone") << "fe80::1%lo" << AF_INET6
                                          << QByteArray("\xfe\x80", 2) + QByteArray(13, '\0') + '\x01' << "fe80::1%lo";
        QTest::newRow("IPv4 in IPv6") << "::ffff:192.0.2.1" << AF_INET6
                                      << QByteArray(10, '\0') + QByteArray("\xff\xff\xc0\x00\x02\x01", 6)
                                      << "::ffff:192.0.2.1";
    }
    void addressDialogAccepts() {
        QFETCH(QString, text);
        QFETCH(int, family);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        CDnsAddressDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(d.edit, text);
        QTest::keyClick(d.edit, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QCOMPARE(d.address.Family(), family);
        QCOMPARE(SocketPort(d.address), uint16_t(53));
        QCOMPARE(QString::fromStdString(ServerAddressText(d.address)), shown);
        if (family == AF_INET) {
            const auto& v4 = *reinterpret_cast<const sockaddr_in*>(&d.address.storage);
            QCOMPARE(d.address.length, socklen_t(sizeof v4));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(&v4.sin_addr), 4), bytes);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(v4.sin_zero), 8), QByteArray(8, '\0'));
        } else {
            const auto& v6 = *reinterpret_cast<const sockaddr_in6*>(&d.address.storage);
            QCOMPARE(d.address.length, socklen_t(sizeof v6));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(&v6.sin6_addr), 16), bytes);
            QCOMPARE(v6.sin6_scope_id, shown.contains('%') ? if_nametoindex("lo") : 0u);
        }
    }

    // The encrypted forms, in any case of the scheme; the list shows the form it keeps.
    void addressDialogAcceptsEncryptedServers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("tls, address") << "tls://127.0.0.17" << "tls://127.0.0.17";
        QTest::newRow("tls, port") << "TLS://127.0.0.17:8853" << "tls://127.0.0.17:8853";
        QTest::newRow("https, IPv6") << "https://[::1]/dns-query" << "https://[::1]/dns-query";
        QTest::newRow("https, host, no path") << "https://Dns.Vexor.Test" << "https://dns.vexor.test/dns-query";
    }
    void addressDialogAcceptsEncryptedServers() {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        CDnsAddressDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(d.edit, text);
        QTest::keyClick(d.edit, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.server.Encrypted());
        QCOMPARE(QString::fromStdString(FormatServerForm(d.server)), kept);
    }

    // A URL that is wrong says why; the dialog stays with the text as typed.
    void addressDialogSaysWhyAUrlIsRefused() {
        CDnsAddressDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(d.edit, QStringLiteral("tls://127.0.0.17:99999"));
        test::MessageBoxCatcher box;
        QTest::mouseClick(d.okButton, Qt::LeftButton);
        QTRY_COMPARE(box.count, 1);
        QCOMPARE(box.text, QStringLiteral("Invalid server address: the port must be 1 to 65535"));
        QCOMPARE(box.textFormat, Qt::PlainText);
        QVERIFY(d.isVisible());
    }

    void addressDialogCancels_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void addressDialogCancels() {
        QFETCH(bool, escape);
        CDnsAddressDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(d.edit, QStringLiteral("not an address"));
        test::MessageBoxCatcher box;
        if (escape)
            QTest::keyClick(d.edit, Qt::Key_Escape);
        else
            QTest::mouseClick(d.cancelButton, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
        QTest::qWait(60);
        QCOMPARE(box.count, 0);
    }

    // A server the list holds already is refused, in any of its spellings; the dialog stays.
    void addingAServerTwiceIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a system server") << "192.0.2.1";
        QTest::newRow("an IPv6 one, written long") << "2001:DB8:0:0:0:0:0:53";
        QTest::newRow("an encrypted one, its default port written") << "TLS://127.0.0.17:853";
    }
    void addingAServerTwiceIsRefused() {
        QFETCH(QString, text);
        Open({QStringLiteral("192.0.2.1"), QStringLiteral("2001:db8::53")});
        AddThroughDialog(QStringLiteral("tls://127.0.0.17"));
        QCOMPARE(Model()->rowCount(), 3);
        test::MessageBoxCatcher box;
        bool stayed = false;
        OnAddressDialog([text, &stayed](CDnsAddressDialog* d) {
            QTest::keyClicks(d->edit, text);
            QTest::mouseClick(d->okButton, Qt::LeftButton);  // the box comes and goes meanwhile
            stayed = d->isVisible();
            d->reject();
        });
        QTest::mouseClick(c_.addButton, Qt::LeftButton);
        QCOMPARE(box.count, 1);
        QCOMPARE(box.text, QStringLiteral("This server is already in the list."));
        QVERIFY(stayed);
        QCOMPARE(Model()->rowCount(), 3);
    }

    // Cancelling the Add dialog adds nothing.
    void addCancelledAddsNothing() {
        Open({QStringLiteral("192.0.2.1")});
        OnAddressDialog([](CDnsAddressDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        QTest::mouseClick(c_.addButton, Qt::LeftButton);
        QCOMPARE(Addresses(), QStringList{QStringLiteral("192.0.2.1")});
    }

    // Moving carries each server's tick along; the moved row stays selected without the focus;
    // the buttons follow the selection; Delete leaves nothing selected.
    void moveAndDelete() {
        Open({QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.2"), QStringLiteral("192.0.2.3")});
        const QString a = QStringLiteral("192.0.2.1"), b = QStringLiteral("192.0.2.2"), c = QStringLiteral("192.0.2.3");
        QCOMPARE(Buttons(), QStringLiteral("---"));
        ClickRow(1);
        QTest::keyClick(c_.serverList, Qt::Key_Space);  // the user unticks b
        QVERIFY(!dialog_->Servers().Row(1).checked);
        ClickCheckBox(2);
        QVERIFY(!dialog_->Servers().Row(2).checked);
        ClickCheckBox(2);
        QVERIFY(dialog_->Servers().Row(2).checked);
        ClickRow(0);
        QCOMPARE(Buttons(), QStringLiteral("D-N"));
        QCOMPARE(Ticked(0), true);  // clicking the name does not touch the tick

        QTest::mouseClick(c_.downButton, Qt::LeftButton);
        QCOMPARE(Addresses(), (QStringList{b, a, c}));
        QCOMPARE((QList<bool>{Ticked(0), Ticked(1), Ticked(2)}), (QList<bool>{false, true, true}));
        QCOMPARE(c_.serverList->SelectedRow(), 1);
        QVERIFY(!c_.serverList->currentIndex().isValid());  // selected, not focused
        QVERIFY(!dialog_->Servers().SelectedFocused());
        QCOMPARE(Buttons(), QStringLiteral("DUN"));

        QTest::mouseClick(c_.downButton, Qt::LeftButton);
        QCOMPARE(Addresses(), (QStringList{b, c, a}));
        QCOMPARE(Buttons(), QStringLiteral("DU-"));
        QVERIFY(!dialog_->MoveServerDown());  // the bottom row goes no further
        QCOMPARE(Addresses(), (QStringList{b, c, a}));

        ClickRow(0);
        QCOMPARE(Buttons(), QStringLiteral("D-N"));
        QVERIFY(!dialog_->MoveServerUp());
        QTest::mouseClick(c_.downButton, Qt::LeftButton);
        QCOMPARE(Addresses(), (QStringList{c, b, a}));
        QCOMPARE((QList<bool>{Ticked(0), Ticked(1), Ticked(2)}), (QList<bool>{true, false, true}));
        QTest::mouseClick(c_.upButton, Qt::LeftButton);
        QCOMPARE(Addresses(), (QStringList{b, c, a}));
        QCOMPARE(c_.serverList->SelectedRow(), 0);

        QTest::mouseClick(c_.deleteButton, Qt::LeftButton);
        QCOMPARE(Addresses(), (QStringList{c, a}));
        QCOMPARE(c_.serverList->SelectedRow(), -1);
        QCOMPARE(dialog_->Servers().Selected(), -1);
        QCOMPARE(Buttons(), QStringLiteral("---"));
        dialog_->OnDeleteServer();  // nothing selected: nothing happens
        QCOMPARE(Addresses(), (QStringList{c, a}));
    }

    // Refresh saves the custom rows in list order (Count last, other keys kept), then reloads:
    // the system's servers first, every row ticked, nothing selected.
    // The system's IPv6 servers (with their zone) and IPv6 servers added by hand are rows like the
    // others: their names are looked up, the profile keeps the custom ones in their shortest text,
    // and the next session finds them.
    void ipv6ServersInTheList() {
        gate_->answer = "ns1.vexor.test";
        Open({QStringLiteral("2001:db8::1"), QStringLiteral("fe80::1%lo"), QStringLiteral("fe80::2%nosuch0"),
              QStringLiteral("192.0.2.1"), QStringLiteral("[::1]")});
        QCOMPARE(Addresses(), (QStringList{"2001:db8::1", "fe80::1%lo", "192.0.2.1"}));
        AddThroughDialog(QStringLiteral("2001:0DB8:0:0:0:0:0:0053"));
        AddThroughDialog(QStringLiteral("fe80::0:53%lo"));
        QCOMPARE(Addresses(), (QStringList{"2001:db8::1", "fe80::1%lo", "192.0.2.1", "2001:db8::53", "fe80::53%lo"}));
        for (int i = 0; i < Model()->rowCount(); ++i) QTRY_COMPARE(Text(i, 1), QStringLiteral("ns1.vexor.test"));
        dialog_.reset();
        QCOMPARE(FileLines(ProfilePath()).mid(0, 4),
                 (QStringList{"[CUSTOM SERVERS]", "Server0=2001:db8::53", "Server1=fe80::53%lo", "Count=2"}));

        Reopen();
        QCOMPARE(Addresses(), (QStringList{"2001:db8::1", "fe80::1%lo", "192.0.2.1", "2001:db8::53", "fe80::53%lo"}));
        QVERIFY(Model()->index(4, 0).data(CServerListModel::CustomRole).toBool());
        QVERIFY(!Model()->index(1, 0).data(CServerListModel::CustomRole).toBool());
        // The address column was fitted to the longest address.
        QVERIFY(c_.serverList->columnWidth(0) > c_.serverList->fontMetrics().horizontalAdvance("fe80::53%lo"));
    }

    void refreshSavesThenReloads() {
        WriteFile(ProfilePath(), "[Other]\r\nKeep=yes\r\n[CUSTOM SERVERS]\r\nServer0=198.51.100.1\r\n"
                                 "Server1=198.51.100.2\r\nServer2=198.51.100.3\r\nCount=3\r\n");
        Open({QStringLiteral("192.0.2.1")});
        QCOMPARE(Addresses(), (QStringList{"192.0.2.1", "198.51.100.1", "198.51.100.2", "198.51.100.3"}));
        SetTicked(3, false);
        ClickRow(1);
        QTest::mouseClick(c_.deleteButton, Qt::LeftButton);
        ClickRow(2);  // 198.51.100.3 to the top, above the system's server
        QTest::mouseClick(c_.upButton, Qt::LeftButton);
        QTest::mouseClick(c_.upButton, Qt::LeftButton);
        QTest::mouseClick(c_.upButton, Qt::LeftButton);
        QCOMPARE(Addresses(), (QStringList{"198.51.100.3", "192.0.2.1", "198.51.100.2"}));

        QTest::mouseClick(c_.refreshButton, Qt::LeftButton);
        QCOMPARE(FileLines(ProfilePath()),
                 (QStringList{"[Other]", "Keep=yes", "[CUSTOM SERVERS]", "Server0=198.51.100.3", "Server1=198.51.100.2",
                              "Server2=198.51.100.3", "Count=2"}));
        QCOMPARE(Addresses(), (QStringList{"192.0.2.1", "198.51.100.3", "198.51.100.2"}));
        QCOMPARE((QList<bool>{Ticked(0), Ticked(1), Ticked(2)}), (QList<bool>{true, true, true}));
        QCOMPARE(c_.serverList->SelectedRow(), -1);
        QCOMPARE(Buttons(), QStringLiteral("---"));
    }

    // Custom servers added in one session are there in the next, ticked; the profile is
    // created on the first save and written when the window goes away.
    void restartFindsTheCustomServers() {
        Open({QStringLiteral("192.0.2.1")});
        QVERIFY(!QFile::exists(ProfilePath()));
        AddThroughDialog(QStringLiteral("203.0.113.9"));
        AddThroughDialog(QStringLiteral("203.0.113.7"));
        SetTicked(1, false);
        dialog_.reset();
        // The window's size follows in a section of its own.
        QCOMPARE(FileLines(ProfilePath()).mid(0, 4),
                 (QStringList{"[CUSTOM SERVERS]", "Server0=203.0.113.9", "Server1=203.0.113.7", "Count=2"}));
        QVERIFY(FileLines(ProfilePath()).contains(QStringLiteral("[WINDOW]")));

        Reopen();
        QCOMPARE(Addresses(), (QStringList{"192.0.2.1", "203.0.113.9", "203.0.113.7"}));
        // The tick taken off is remembered with the window's settings.
        QCOMPARE((QList<bool>{Ticked(0), Ticked(1), Ticked(2)}), (QList<bool>{true, false, true}));
        QVERIFY(Model()->index(2, 0).data(CServerListModel::CustomRole).toBool());
    }

    // A profile that cannot be written is told once, in a warning box with the path as plain
    // text; Refresh then keeps the custom servers of the list, and closing asks nothing more.
    void unwritableProfileIsToldOnceAndLosesNoServer_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("readOnlyFile");
        QTest::newRow("folder that does not exist") << "missing/<b>vexor</b>.ini" << false;
        QTest::newRow("read-only file") << "vexor.ini" << true;
    }
    void unwritableProfileIsToldOnceAndLosesNoServer() {
        QFETCH(QString, profile);
        QFETCH(bool, readOnlyFile);
        const QString path = dir_->filePath(profile);
        const QByteArray original = "[CUSTOM SERVERS]\nServer0=198.51.100.1\nCount=1\n";
        if (readOnlyFile) {
            WriteFile(path, original);
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        resolv_ = std::make_unique<test::TempResolvConf>(QStringList{QStringLiteral("192.0.2.1")});
        MainDialogOptions options = resolv_->Options();
        options.profilePath = path.toStdString();
        dialog_ = std::make_unique<CMainDialog>(options);
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        c_ = test::DialogControls(*dialog_);
        QVERIFY(c_.Complete());
        AddThroughDialog(QStringLiteral("203.0.113.9"));
        QTRY_COMPARE(Model()->rowCount(), readOnlyFile ? 3 : 2);
        const QStringList before = Addresses();

        test::MessageBoxCatcher box;
        QTest::mouseClick(c_.refreshButton, Qt::LeftButton);
        QTRY_COMPARE(box.count, 1);
        QCOMPARE(box.title, QStringLiteral("Vexor"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.textFormat, Qt::PlainText);
        QVERIFY2(box.text.contains(path), qPrintable(box.text));
        QCOMPARE(Addresses(), before);

        QTest::mouseClick(c_.refreshButton, Qt::LeftButton);
        dialog_->close();
        QTest::qWait(100);  // a second box would have been caught by now
        QCOMPARE(box.count, 1);
        dialog_.reset();
        if (readOnlyFile) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), original);
        } else {
            QVERIFY(!QFile::exists(path));
        }
    }

    // Lookups that never return hold up neither a Refresh nor the closing of the window; once
    // they do return, the rebuilt rows get their names and the closed window is not touched.
    void hangingLookups() {
        gate_->open = false;
        gate_->answer = "late.vexor.test";
        Open({QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.2")});
        QTRY_COMPARE(Text(1, 1), QStringLiteral("Resolving..."));
        QTest::mouseClick(c_.refreshButton, Qt::LeftButton);  // the list is rebuilt meanwhile
        QTRY_COMPARE(Text(1, 1), QStringLiteral("Resolving..."));
        gate_->Open();
        QTRY_COMPARE(gate_->Finished(), 4);
        QTRY_COMPARE(Text(0, 1), QStringLiteral("late.vexor.test"));
        QTRY_COMPARE(Text(1, 1), QStringLiteral("late.vexor.test"));

        gate_ = std::make_shared<LookupGate>();  // held back until after the window is gone
        gate_->answer = "late.vexor.test";
        Reopen();
        QTRY_COMPARE(Text(1, 1), QStringLiteral("Resolving..."));
        dialog_->close();
        dialog_.reset();  // would never return if closing waited for the lookups
        gate_->Open();
        QTRY_COMPARE(gate_->Finished(), 2);
        QTest::qWait(50);  // any late call back to the window would run now
    }
};

QTEST_MAIN(TestServerList)
#include "server_list_test.moc"
