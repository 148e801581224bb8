#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/dump_list_ctrl.h"
#include "present/response_report.h"
#include "output/output_log.h"
#include "ui_measures.h"
#include "wire_writer.h"

namespace vexor::bench {
namespace {

// A reply whose report is 30 rows of the kinds a mail domain's answer has: 11 header rows, then
// the answer block (title, column heading, 16 records of four types, blank).
std::vector<uint8_t> MixedAnswer() {
    WireWriter w;
    w.U16(0x2F31), w.U8(0x81), w.U8(0x80);      // ID; QR RD; RA
    w.U16(1), w.U16(16), w.U16(0), w.U16(0);    // QDCOUNT, ANCOUNT, NSCOUNT, ARCOUNT
    w.Name("mail.vexor.test"), w.U16(255), w.U16(1);  // question: ANY IN
    for (int i = 0; i < 6; ++i) {
        const size_t r = w.BeginRecord("mail.vexor.test", 1, 3600);
        w.U8(192), w.U8(0), w.U8(2), w.U8(static_cast<uint8_t>(10 + i));
        w.EndRecord(r);
    }
    for (int i = 0; i < 4; ++i) {
        const size_t r = w.BeginRecord("mail.vexor.test", 28, 3600);
        w.U16(0x2001), w.U16(0x0db8), w.U16(0), w.U16(0), w.U16(0), w.U16(0), w.U16(0), w.U16(static_cast<uint16_t>(0x10 + i));
        w.EndRecord(r);
    }
    for (int i = 0; i < 3; ++i) {
        const size_t r = w.BeginRecord("mail.vexor.test", 15, 86400);
        w.U16(static_cast<uint16_t>(10 * (i + 1)));
        w.Name(i == 0 ? "mx1.vexor.test" : i == 1 ? "mx2.vexor.test" : "backup-mx.example.test");
        w.EndRecord(r);
    }
    const char* texts[] = {"v=spf1 ip4:192.0.2.0/24 ip6:2001:db8::/32 -all", "contact=hostmaster@vexor.test",
                           "site-verification=4f1c2a9e8b7d6c5a4f3e2d1c0b9a8f7e"};
    for (const char* text : texts) {
        const size_t r = w.BeginRecord("mail.vexor.test", 16, 300);
        w.CharString(text);
        w.EndRecord(r);
    }
    return w.Wire();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::vector<UiFigure> MeasureCopyAndSave(int rows, int runs) {
    const std::vector<uint8_t> reply = MixedAnswer();
    auto log = std::make_unique<OutputLog>();
    app::CDumpListCtrl view(*log);
    view.resize(900, 600);
    view.show();
    while (log->Size() < static_cast<size_t>(rows)) ReportResponse(*log, reply.data(), reply.size());
    view.Flush();
    QCoreApplication::processEvents();
    const size_t total = log->Size();

    // Copy: Select All, then Copy, both as the context menu triggers them; the time is Copy's,
    // until the text is on the clipboard.
    view.selectAllAction->trigger();
    std::vector<double> copyMs;
    qsizetype copied = 0;
    for (int i = 0; i < runs; ++i) {
        QApplication::clipboard()->clear();
        const auto start = std::chrono::steady_clock::now();
        view.copyAction->trigger();
        copyMs.push_back(MsSince(start));
        copied = QApplication::clipboard()->text().size();
    }

    // Save: the path the menu's Save Report... takes once the file is chosen, until the view
    // reports the file written (waited for in an event loop, as the window does).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    std::vector<double> saveMs;
    bool saved = true;
    for (int i = 0; i < runs && saved; ++i) {
        QEventLoop loop;
        QString error;
        const auto connection = QObject::connect(&view, &app::CDumpListCtrl::reportSaved, &loop,
                                                 [&](const QString&, const QString& e) {
                                                     error = e;
                                                     loop.quit();
                                                 });
        const auto start = std::chrono::steady_clock::now();
        view.SaveReportTo(path);
        loop.exec();
        saveMs.push_back(MsSince(start));
        QObject::disconnect(connection);
        saved = error.isEmpty();
    }

    std::vector<UiFigure> figures;
    char line[320];
    const double copy = Median(copyMs);
    std::snprintf(line, sizeof line,
                  "%zu rows selected and copied to the clipboard (%lld characters), median of %d: %.0f ms: "
                  "goal under 300 ms: %s",
                  total, static_cast<long long>(copied), runs, copy, copy < 300 ? "met" : "NOT met");
    figures.push_back({line});
    if (!saved) {
        figures.push_back({"saving the report skipped: the temporary file could not be written"});
        return figures;
    }
    const double save = Median(saveMs);
    std::snprintf(line, sizeof line,
                  "%zu rows saved to a file (%lld bytes) until the save is reported, median of %d: %.0f ms: "
                  "goal under 300 ms: %s",
                  total, static_cast<long long>(QFileInfo(path).size()), runs, save, save < 300 ? "met" : "NOT met");
    figures.push_back({line});
    return figures;
}

}  // namespace vexor::bench
