#include <QCoreApplication>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "app/dump_list_ctrl.h"
#include "present/response_report.h"
#include "output/output_log.h"
#include "ui_measures.h"
#include "wire_writer.h"

namespace vexor::bench {
namespace {

// A reply whose report is 30 rows: 11 header rows, then the answer block of 16 addresses
// (title, column heading, 16 records, blank).
std::vector<uint8_t> SixteenAddresses() {
    WireWriter w;
    w.U16(0x1D2E), w.U8(0x81), w.U8(0x80);      // ID; QR RD; RA
    w.U16(1), w.U16(16), w.U16(0), w.U16(0);    // QDCOUNT, ANCOUNT, NSCOUNT, ARCOUNT
    w.Name("pool.vexor.test"), w.U16(1), w.U16(1);  // question: A IN
    for (int i = 0; i < 16; ++i) {
        const size_t r = w.BeginRecord("pool.vexor.test", 1, 300);
        w.U8(192), w.U8(0), w.U8(2), w.U8(static_cast<uint8_t>(100 + i));
        w.EndRecord(r);
    }
    return w.Wire();
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

UiFigure MeasureAppendRows(int rows) {
    const std::vector<uint8_t> reply = SixteenAddresses();
    const int reports = (rows + 29) / 30;
    auto log = std::make_unique<OutputLog>();
    app::CDumpListCtrl view(*log);
    view.resize(900, 600);
    view.show();
    QCoreApplication::processEvents();

    const size_t heapBefore = HeapInUse();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reports; ++i) {
        ReportResponse(*log, reply.data(), reply.size());
        QCoreApplication::processEvents();  // as between reports that arrive one by one
    }
    view.Flush();
    view.scrollToBottom();
    view.viewport()->repaint();
    const auto end = std::chrono::steady_clock::now();
    const size_t heapAfter = HeapInUse();

    const size_t written = log->Size();
    size_t textBytes = 0;
    for (size_t i = 0; i < written; ++i)
        log->WithRow(i, [&](const OutputRowView& row) { textBytes += row.text.size() * sizeof(char16_t); });
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    const double perRow = (static_cast<double>(heapAfter) - static_cast<double>(heapBefore) -
                           static_cast<double>(textBytes)) / static_cast<double>(written);
    char line[320];
    std::snprintf(line, sizeof line,
                  "%zu rows appended in %d reports of 30 (events handled after each), then the last page painted: "
                  "%.0f ms: goal under 1 s: %s; heap beyond the text: %.0f bytes per row: goal under 200: %s",
                  written, reports, ms, ms < 1000 ? "met" : "NOT met", perRow, perRow < 200 ? "met" : "NOT met");
    return {line};
}

}  // namespace vexor::bench
