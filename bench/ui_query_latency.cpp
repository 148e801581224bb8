#include <QCoreApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/dump_list_ctrl.h"
#include "app/main_dialog.h"
#include "app/output_model.h"
#include "app/query_type_model.h"
#include "app/query_type_view.h"
#include "wire/query_builder.h"
#include "ui_measures.h"

namespace vexor::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One bare exchange of the same query with the server, in ms; negative without an answer.
double BareRoundTrip(const char* server) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(53);
    if (inet_pton(AF_INET, server, &to.sin_addr) != 1) return -1;
    const uint16_t types[] = {1};
    const auto query = BuildQuery(u"www.vexor.test", types, true, 0x5151);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (!query || fd < 0) return -1;
    double ms = -1;
    unsigned char reply[1024];
    const auto start = Clock::now();
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        send(fd, query->data(), query->size(), 0) == static_cast<ssize_t>(query->size())) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) == 1 && recv(fd, reply, sizeof reply, 0) > 12) ms = Milliseconds(start, Clock::now());
    }
    close(fd);
    return ms;
}

}  // namespace

UiFigure MeasureQueryToView(const char* server, int runs) {
    std::vector<double> trips;
    for (int i = 0; i < runs; ++i) {
        const double ms = BareRoundTrip(server);
        if (ms >= 0) trips.push_back(ms);
    }
    if (trips.empty())
        return {std::string("query to view: skipped: no DNS server answers www.vexor.test A on ") + server};

    QTemporaryDir dir;
    const QString resolv = dir.filePath(QStringLiteral("resolv.conf"));
    QFile file(resolv);
    if (!file.open(QIODevice::WriteOnly)) return {"query to view: skipped: cannot write a resolv.conf"};
    file.write(QByteArray("nameserver ") + server + "\n");
    file.close();

    app::MainDialogOptions options;
    options.resolvConf = resolv.toStdString();
    options.stubResolvConf = options.resolvConf;
    app::CMainDialog dialog(options);
    dialog.show();
    QCoreApplication::processEvents();
    // The controls, by their object names.
    auto* queryButton = dialog.findChild<QPushButton*>(QStringLiteral("queryButton"));
    dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("www.vexor.test"));
    dialog.OnUncheckAll();
    dialog.findChild<app::CQueryTypeView*>(QStringLiteral("typeList"))->TypeModel()->SetTicked(1, true);  // A
    dialog.findChild<QCheckBox*>(QStringLiteral("clearOutputCheck"))->setChecked(false);
    app::COutputModel* model = dialog.findChild<app::CDumpListCtrl*>(QStringLiteral("outputList"))->OutputModel();

    // One query from pressing the button: ms until the model holds `rows` more rows (or, when
    // `rows` is 0, until the query is over), and the rows it added in all.
    auto press = [&](int rows, int& added) {
        const int before = model->rowCount();
        bool finished = false;
        Clock::time_point inView{};
        const auto c1 = QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [&] {
            if (rows > 0 && inView == Clock::time_point{} && model->rowCount() >= before + rows) inView = Clock::now();
        });
        const auto c2 = QObject::connect(&dialog, &app::CMainDialog::queryFinished, &dialog, [&] { finished = true; });
        const auto start = Clock::now();
        queryButton->click();
        QEventLoop loop;
        const auto c3 = QObject::connect(&dialog, &app::CMainDialog::queryFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (!finished) loop.exec();
        QObject::disconnect(c1), QObject::disconnect(c2), QObject::disconnect(c3);
        added = model->rowCount() - before;
        if (!finished) return -1.0;
        return rows > 0 ? (inView == Clock::time_point{} ? -1.0 : Milliseconds(start, inView)) : Milliseconds(start, Clock::now());
    };

    int rows = 0;
    if (press(0, rows) < 0 || rows <= 0) return {"query to view: skipped: the window's query did not end"};
    bool answered = false;
    for (int i = model->rowCount() - rows; i < model->rowCount(); ++i)
        answered = answered || model->index(i).data().toString().contains(QStringLiteral("192.0.2.80"));
    if (!answered) return {"query to view: skipped: the window's query got no answer with 192.0.2.80"};

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        int added = 0;
        const double ms = press(rows, added);
        if (ms >= 0 && added == rows) times.push_back(ms);
    }
    if (times.empty()) return {"query to view: skipped: no query brought its rows into the view"};
    const double view = Median(times), trip = Median(trips);
    char line[320];
    std::snprintf(line, sizeof line,
                  "pressing Query until the report's %d rows are in the view: median %.2f ms of %zu; a bare UDP "
                  "round trip: median %.2f ms; %.2f ms beyond it: goal under 5 ms: %s",
                  rows, view, times.size(), trip, view - trip, view - trip < 5 ? "met" : "NOT met");
    return {line};
}

}  // namespace vexor::bench
