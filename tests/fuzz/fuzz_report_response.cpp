// libFuzzer target: any bytes as a received reply, reported into a fresh log.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "codec/response_report.h"
#include "output/output_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexor::OutputLog log;
    vexor::ReportResponse(log, data, size);
    // A report ends at its first error row, and no row holds a line feed.
    int errors = 0;
    const size_t rows = log.Size();
    for (size_t i = 0; i < rows; ++i) {
        log.WithRow(i, [&](const vexor::OutputRowView& row) {
            if (row.kind == vexor::LogError) ++errors;
            if (row.text.find(u'\n') != std::u16string::npos) std::abort();
        });
    }
    if (errors > 1) std::abort();
    if (errors == 1) {
        log.WithRow(rows - 1, [](const vexor::OutputRowView& row) {
            if (row.kind != vexor::LogError) std::abort();
        });
    }
    return 0;
}
