#include "output/report_text.h"

#include "output/row_columns.h"

namespace vexor {

std::string ReportText(const OutputLog& log, std::span<const int> rows) {
    std::string out;
    out.reserve(rows.size() * 64);
    for (const int row : rows) {
        if (row < 0) continue;
        log.WithRow(static_cast<size_t>(row), [&out](const OutputRowView& view) { AppendRowAsColumns(out, view); });
    }
    return out;
}

std::string ReportText(const OutputLog& log) {
    std::string out;
    const size_t n = log.Size();
    out.reserve(n * 64);
    for (size_t i = 0; i < n; ++i)
        log.WithRow(i, [&out](const OutputRowView& view) { AppendRowAsColumns(out, view); });
    return out;
}

}  // namespace vexor
