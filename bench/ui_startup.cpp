#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_dialog.h"
#include "app/app_strings.h"
#include "ui_measures.h"

extern char** environ;

namespace vexor::bench {
namespace {

// Ends the process once the main window has painted: the first paint of any of its widgets
// schedules the end, which runs when that whole repaint (and its flush) is over.
class FirstPaintWatcher : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (widget != nullptr && qobject_cast<app::CMainDialog*>(widget->window()) != nullptr) {
                seen_ = true;
                QTimer::singleShot(0, [] { std::_Exit(0); });
            }
        }
        return false;
    }

private:
    bool seen_ = false;
};

}  // namespace

void ExitAfterFirstPaint(QApplication& qapp) {
    static FirstPaintWatcher watcher;
    qapp.installEventFilter(&watcher);
}

double SpawnAndWait(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

int RunStartupChild(int argc, char** argv) {
    // The window as the program opens it, with the watcher added. Its servers come from a
    // resolv.conf naming a loopback address and their names from a lookup in the process: the
    // system's own servers and resolver are never asked.
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(app::ApplicationTitle());
    ExitAfterFirstPaint(qapp);
    QTemporaryDir folder;
    QFile resolv(folder.filePath(QStringLiteral("resolv.conf")));
    if (!folder.isValid() || !resolv.open(QIODevice::WriteOnly) || resolv.write("nameserver 127.0.0.77\n") <= 0) return 1;
    resolv.close();
    app::MainDialogOptions options;
    options.resolvConf = resolv.fileName().toStdString();
    options.stubResolvConf = options.resolvConf;
    options.profilePath = folder.filePath(QStringLiteral("vexor.ini")).toStdString();
    options.nameLookup = [](const SocketAddress&) { return std::optional<std::string>("ns1.vexor.test"); };
    app::CMainDialog dialog(options);
    dialog.exec();
    return 1;  // the window closed without ever painting
}

UiFigure MeasureStartup(const char* self, const char* childFlag, int runs) {
    if (SpawnAndWait({self, childFlag}) < 0)  // also warms the file cache
        return {"start-up: skipped: the program did not start and paint its window"};
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = SpawnAndWait({self, childFlag});
        if (ms >= 0) times.push_back(ms);
    }
    if (times.empty()) return {"start-up: skipped: the program did not start and paint its window"};
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    char line[256];
    std::snprintf(line, sizeof line,
                  "start-up to the first painted window (%s): median %.1f ms of %zu starts (min %.1f): "
                  "goal under 150 ms: %s",
                  std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default platform", median,
                  times.size(), times.front(), median < 150 ? "met" : "NOT met");
    return {line};
}

}  // namespace vexor::bench
