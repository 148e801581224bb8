#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>

#include <optional>
#include <string>

#include "app/main_dialog.h"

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
