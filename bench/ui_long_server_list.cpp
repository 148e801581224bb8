// A long server list: the window with 10,000 custom servers whose names arrive from an injected
// lookup (nothing leaves the machine): start-up, how long the window thread is busy at a time
// while the names arrive, Refresh, and the threads the lookups take.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_dialog.h"
#include "app/server_list_model.h"
#include "app/server_list_view.h"
#include "servers/name_resolver.h"
#include "ui_measures.h"

namespace vexor::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::atomic<int> lookupsDone{0};

// A reverse lookup that takes a little while, as a nearby resolver's answer does, and gives
// every address a name. It never leaves the process.
std::optional<std::string> LocalLookup(const SocketAddress& server) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    ++lookupsDone;
    const auto& address = *reinterpret_cast<const sockaddr_in*>(&server.storage);  // the list holds IPv4 ones
    const auto* b = reinterpret_cast<const unsigned char*>(&address.sin_addr.s_addr);
    return "ns" + std::to_string(b[2]) + "-" + std::to_string(b[3]) + ".servers.vexor.test";
}

// A profile with `count` custom servers (10.x.y.z, loopback-free test addresses) and a section
// that is not the program's.
bool WriteProfile(const QString& path, int count) {
    QByteArray text = "[WINDOW]\nWidth=800\n[CUSTOM SERVERS]\n";
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Server%1=10.%2.%3.%4\n").arg(i).arg(i >> 16 & 255).arg(i >> 8 & 255).arg(i & 255).toUtf8();
    text += QStringLiteral("Count=%1\n").arg(count).toUtf8();
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

bool WriteResolvConf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("nameserver 127.0.0.77\n") > 0;
}

int ThreadsAlive() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

app::MainDialogOptions Options(const QString& folder) {
    app::MainDialogOptions options;
    options.resolvConf = QDir(folder).filePath(QStringLiteral("resolv.conf")).toStdString();
    options.stubResolvConf = options.resolvConf;
    options.profilePath = QDir(folder).filePath(QStringLiteral("vexor.ini")).toStdString();
    options.nameLookup = LocalLookup;
    return options;
}

}  // namespace

int RunLongListStartupChild(int argc, char** argv) {
    if (argc < 3) return 2;
    QApplication qapp(argc, argv);
    ExitAfterFirstPaint(qapp);
    app::CMainDialog dialog(Options(QString::fromLocal8Bit(argv[2])));
    dialog.exec();
    return 1;  // closed without ever painting
}

std::vector<UiFigure> MeasureLongServerList(const char* self, const char* childFlag, int servers) {
    const std::string what = std::to_string(servers) + " custom servers";
    QTemporaryDir dir;
    if (!dir.isValid() || !WriteProfile(dir.filePath(QStringLiteral("vexor.ini")), servers) ||
        !WriteResolvConf(dir.filePath(QStringLiteral("resolv.conf"))))
        return {{"long server list: skipped: cannot write a profile"}};
    std::vector<UiFigure> out;
    char line[320];

    // Start-up to the first painted window, in a process of its own each time.
    std::vector<double> starts;
    const std::string folder = dir.path().toStdString();
    for (int i = 0; i < 6; ++i) {
        const double ms = SpawnAndWait({self, childFlag, folder});
        if (ms < 0) return {{"long server list: skipped: the program did not start and paint its window"}};
        if (i > 0) starts.push_back(ms);  // the first one warms the file cache
    }
    std::sort(starts.begin(), starts.end());
    const double startMedian = starts[starts.size() / 2];
    std::snprintf(line, sizeof line,
                  "start-up to the first painted window with %s: median %.1f ms of %zu starts: goal under 500 ms: %s",
                  what.c_str(), startMedian, starts.size(), startMedian < 500 ? "met" : "NOT met");
    out.push_back({line});

    // While the names arrive: the longest gap between ticks of a 10 ms timer, and the threads.
    lookupsDone = 0;
    auto dialog = std::make_unique<app::CMainDialog>(Options(dir.path()));
    dialog->show();
    QCoreApplication::processEvents();  // the first paint is start-up's, measured above
    const app::CServerListModel* serverModel =
        dialog->findChild<app::CServerListView*>(QStringLiteral("serverList"))->ServerModel();
    const int wanted = serverModel->rowCount();
    std::vector<Clock::time_point> ticks{Clock::now()};
    int peakThreads = ThreadsAlive();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ticks.push_back(Clock::now());
        peakThreads = std::max(peakThreads, ThreadsAlive());
    });
    tick.start();
    const Clock::time_point arrivalStart = Clock::now();
    while (lookupsDone < wanted && Milliseconds(arrivalStart, Clock::now()) < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const Clock::time_point arrivalEnd = Clock::now();
    // The last names' repaint and the column fit they asked for.
    while (Milliseconds(arrivalEnd, Clock::now()) < 400) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tick.stop();
    ticks.push_back(Clock::now());
    // The lookups are over and the pool's threads gone: what is left is the program's own.
    const int ownThreads = ThreadsAlive();
    double longest = 0;
    for (size_t i = 1; i < ticks.size(); ++i) longest = std::max(longest, Milliseconds(ticks[i - 1], ticks[i]));
    std::snprintf(line, sizeof line,
                  "names of %s arriving (%.0f ms): longest gap between 10 ms timer ticks %.1f ms: goal under 50 ms: %s",
                  what.c_str(), Milliseconds(arrivalStart, arrivalEnd), longest,
                  lookupsDone >= wanted && longest < 50 ? "met" : "NOT met");
    out.push_back({line});
    const int extra = peakThreads - ownThreads;
    std::snprintf(line, sizeof line,
                  "threads while %s are looked up: at most %d beyond the program's own %d: goal at most the pool's %d: %s",
                  what.c_str(), extra, ownThreads, CGetNameInfoThread::kDefaultPoolSize,
                  extra <= CGetNameInfoThread::kDefaultPoolSize ? "met" : "NOT met");
    out.push_back({line});

    // Refresh: the save, then the load, on the window thread.
    std::vector<double> refreshes;
    for (int i = 0; i < 7; ++i) {
        const Clock::time_point start = Clock::now();
        dialog->OnRefresh();
        refreshes.push_back(Milliseconds(start, Clock::now()));
        QCoreApplication::processEvents();
    }
    std::sort(refreshes.begin(), refreshes.end());
    const double refreshMedian = refreshes[refreshes.size() / 2];
    std::snprintf(line, sizeof line,
                  "Refresh with %s (save, then load): median %.1f ms of %zu (max %.1f): goal under 100 ms: %s",
                  what.c_str(), refreshMedian, refreshes.size(), refreshes.back(),
                  refreshMedian < 100 && serverModel->rowCount() >= servers ? "met" : "NOT met");
    out.push_back({line});
    dialog.reset();
    return out;
}

}  // namespace vexor::bench
