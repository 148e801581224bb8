// The window under a real X server (Xvfb, started here): the window system resizes it
// (xdotool), the output list grows and Query stays on screen; two rows are selected with the
// mouse, copied with Ctrl+C, and the clipboard is read back by another X client (xclip).
// Skips, saying why, where Xvfb, xdotool or xclip is missing or no X server starts.
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/dump_list_ctrl.h"
#include "app/main_dialog.h"
#include "app/output_model.h"
#include "ui_test_support.h"

using namespace vexor;
using namespace vexor::app;

namespace {

constexpr int kSkip = 77;

// Runs a tool while this process keeps serving its events (the clipboard owner is us).
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) return QStringLiteral("<not started>");
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(20);
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TestRealDisplay : public QObject {
    Q_OBJECT

private slots:
    void resizeByTheWindowSystemAndCopyToTheClipboard() {
        test::TempResolvConf resolv({"127.0.0.1"});
        CMainDialog dialog(resolv.Options());
        dialog.Log().AddOutput(LogTitle, u"Resolving %s...", u"www.vexor.test");
        dialog.Log().AddText(LogHeading, u"Name<20>Class<05>Type<10>TTL<10>Data", 0);
        dialog.Log().AddText(LogData, u"www.vexor.test<20>IN<05>A<10>3600<10>192.0.2.80", 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const test::DialogControls c(dialog);
        QVERIFY(c.Complete());
        const QSize listBefore = c.outputList->size();
        const QString window = QString::number(dialog.winId());

        Run(QStringLiteral("xdotool"), {"windowmove", window, "0", "0", "windowsize", window, "1200", "860"});
        QTRY_COMPARE(dialog.size(), QSize(1200, 860));
        QTRY_COMPARE(dialog.pos(), QPoint(0, 0));
        QVERIFY(c.outputList->width() > listBefore.width());
        QVERIFY(c.outputList->height() > listBefore.height());
        const QRect screen = dialog.screen()->geometry();
        const QRect query(c.queryButton->mapToGlobal(QPoint(0, 0)), c.queryButton->size());
        const QRect close(c.closeButton->mapToGlobal(QPoint(0, 0)), c.closeButton->size());
        QVERIFY(screen.contains(query));
        QVERIFY(screen.contains(close));

        // Click the heading row, Shift+click the record row, Ctrl+C.
        auto at = [&](int row) {
            const QRect r = c.outputList->visualRect(c.outputList->OutputModel()->index(row, 0));
            return c.outputList->viewport()->mapToGlobal(r.center());
        };
        Run(QStringLiteral("xdotool"), {"mousemove", QString::number(at(1).x()), QString::number(at(1).y()), "click", "1"});
        Run(QStringLiteral("xdotool"), {"mousemove", QString::number(at(2).x()), QString::number(at(2).y()),
                                        "keydown", "shift", "click", "1", "keyup", "shift"});
        QTRY_VERIFY(c.outputList->SelectedRows() == (std::vector<int>{1, 2}));
        Run(QStringLiteral("xdotool"), {"key", "ctrl+c"});
        QTRY_COMPARE(Run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}),
                     QStringLiteral("Name                Class Type      TTL       Data\n"
                                    "www.vexor.test      IN    A         3600      192.0.2.80\n"));
    }
};

// Starts Xvfb on a free display; returns its process id and sets DISPLAY, or -1.
pid_t StartXvfb(std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x900x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        why = "Xvfb did not start";
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

int main(int argc, char** argv) {
    for (const char* tool : {"Xvfb", "xdotool", "xclip"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("SKIP: %s is not installed (scripts/install-deps test)\n", tool);
            return kSkip;
        }
    }
    std::string why;
    const pid_t xvfb = StartXvfb(why);
    if (xvfb < 0) {
        std::printf("SKIP: no X server could be started: %s\n", why.c_str());
        return kSkip;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int status;
    {
        QApplication app(argc, argv);
        TestRealDisplay test;
        status = QTest::qExec(&test, argc, argv);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return status;
}

#include "real_display_test.moc"
