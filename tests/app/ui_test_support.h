#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QTreeView>

#include <optional>
#include <string>

#include "app/dump_list_ctrl.h"
#include "app/main_dialog.h"
#include "app/server_list_view.h"
#include "app/up_down_ctrl.h"

namespace vexor::test {

// A resolv.conf of the test's own with the given nameserver lines.
class TempResolvConf {
public:
    explicit TempResolvConf(const QStringList& servers) {
        file_.open();
        for (const QString& s : servers) file_.write(QStringLiteral("nameserver %1\n").arg(s).toUtf8());
        file_.flush();
    }
    app::MainDialogOptions Options() const {
        app::MainDialogOptions o;
        o.resolvConf = file_.fileName().toStdString();
        o.stubResolvConf = o.resolvConf;
        // Server names are not looked up on the network in tests.
        o.nameLookup = [](const SocketAddress&) { return std::optional<std::string>(); };
        return o;
    }

private:
    QTemporaryFile file_;
};

// A DNS server that takes queries and never answers: a bound UDP socket nobody reads.
class SilentServer {
public:
    explicit SilentServer(const char* address) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(53);
        inet_pton(AF_INET, address, &a.sin_addr);
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Bound() const { return bound_; }
    // The next datagram that came, without waiting; empty when none is there.
    QByteArray Take() {
        char buffer[1500];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
    }

private:
    int fd_ = -1;
    bool bound_ = false;
};

// Waits (serving events) for the next application-modal message box, records what it says and
// closes it with OK. Polled by a timer, so the test's own event loop keeps running.
class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            ++count;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            textFormat = box->textFormat();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        });
        timer_.start();
    }

    int count = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat textFormat = Qt::AutoText;

private:
    QTimer timer_;
};

// A control of the main dialog, found by its object name; null unless exactly one has it.
template <typename W = QWidget>
W* Control(const QWidget& dialog, const QString& name) {
    const QList<W*> found = dialog.findChildren<W*>(name);
    return found.size() == 1 ? found.first() : nullptr;
}

// The main dialog's controls, found by their object names, in template order.
struct DialogControls {
    DialogControls() = default;
    explicit DialogControls(const QWidget& d)
        : serverList(Control<app::CServerListView>(d, "serverList")),
          addButton(Control<QPushButton>(d, "addButton")),
          deleteButton(Control<QPushButton>(d, "deleteButton")),
          upButton(Control<QPushButton>(d, "upButton")),
          downButton(Control<QPushButton>(d, "downButton")),
          refreshButton(Control<QPushButton>(d, "refreshButton")),
          timeoutEdit(Control<QLineEdit>(d, "timeoutEdit")),
          timeoutSpin(Control<app::CUpDownCtrl>(d, "timeoutSpin")),
          recursionCheck(Control<QCheckBox>(d, "recursionCheck")),
          reverseCombo(Control<QComboBox>(d, "reverseCombo")),
          typeList(Control<QTreeView>(d, "typeList")),
          uncheckAllButton(Control<QPushButton>(d, "uncheckAllButton")),
          nameCombo(Control<QComboBox>(d, "nameCombo")),
          nameEdit(Control<QLineEdit>(d, "nameEdit")),
          queryButton(Control<QPushButton>(d, "queryButton")),
          outputList(Control<app::CDumpListCtrl>(d, "outputList")),
          clearOutputCheck(Control<QCheckBox>(d, "clearOutputCheck")),
          onePerTypeCheck(Control<QCheckBox>(d, "onePerTypeCheck")),
          tcpRetryCheck(Control<QCheckBox>(d, "tcpRetryCheck")),
          ednsCheck(Control<QCheckBox>(d, "ednsCheck")),
          aboutButton(Control<QPushButton>(d, "aboutButton")),
          closeButton(Control<QPushButton>(d, "closeButton")) {}

    // Every control was found.
    bool Complete() const {
        const QList<QObject*> all = {serverList,    addButton,      deleteButton,  upButton,         downButton,
                                     refreshButton, timeoutEdit,    timeoutSpin,   recursionCheck,   reverseCombo,
                                     typeList,      uncheckAllButton, nameCombo, nameEdit, queryButton,      outputList,
                                     clearOutputCheck, onePerTypeCheck, tcpRetryCheck, ednsCheck, aboutButton,
                                     closeButton};
        for (QObject* o : all)
            if (o == nullptr) return false;
        return true;
    }

    app::CServerListView* serverList = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* downButton = nullptr;
    QPushButton* refreshButton = nullptr;
    QLineEdit* timeoutEdit = nullptr;
    app::CUpDownCtrl* timeoutSpin = nullptr;
    QCheckBox* recursionCheck = nullptr;
    QComboBox* reverseCombo = nullptr;
    QTreeView* typeList = nullptr;
    QPushButton* uncheckAllButton = nullptr;
    QComboBox* nameCombo = nullptr;  // the name box; its line edit is nameEdit
    QLineEdit* nameEdit = nullptr;
    QPushButton* queryButton = nullptr;
    app::CDumpListCtrl* outputList = nullptr;
    QCheckBox* clearOutputCheck = nullptr;
    QCheckBox* onePerTypeCheck = nullptr;
    QCheckBox* tcpRetryCheck = nullptr;
    QCheckBox* ednsCheck = nullptr;
    QPushButton* aboutButton = nullptr;
    QPushButton* closeButton = nullptr;
};

// The type picker's rows as its model shows them: the type rows in list order (the group rows
// not counted), their ticks through the check state, as a view sets them.
inline int TypeRowCount(const QTreeView* picker) {
    const QAbstractItemModel* m = picker->model();
    int count = 0;
    for (int g = 0; g < m->rowCount(); ++g) count += m->rowCount(m->index(g, 0));
    return count;
}
inline QModelIndex TypeRow(const QTreeView* picker, int row) {
    const QAbstractItemModel* m = picker->model();
    for (int g = 0; g < m->rowCount() && row >= 0; ++g) {
        const QModelIndex group = m->index(g, 0);
        if (row < m->rowCount(group)) return m->index(row, 0, group);
        row -= m->rowCount(group);
    }
    return {};
}
inline QModelIndex TypeRowOfCode(const QTreeView* picker, uint code) {
    for (int i = 0; i < TypeRowCount(picker); ++i)
        if (TypeRow(picker, i).data(Qt::UserRole).toUInt() == code) return TypeRow(picker, i);
    return {};
}
inline bool TypeTicked(const QModelIndex& row) { return row.data(Qt::CheckStateRole).toInt() == Qt::Checked; }
inline void TickType(QTreeView* picker, int row, bool ticked = true) {
    picker->model()->setData(TypeRow(picker, row), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// The text of every row of the log, in order.
inline QStringList RowTexts(OutputLog& log) {
    QStringList out;
    for (const OutputRow& r : log.Rows()) out << QString::fromStdU16String(r.text);
    return out;
}

inline int FindRow(OutputLog& log, const QString& prefix, int from = 0) {
    const QStringList rows = RowTexts(log);
    for (int i = from; i < rows.size(); ++i)
        if (rows[i].startsWith(prefix)) return i;
    return -1;
}

}  // namespace vexor::test
