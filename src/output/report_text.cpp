#include "output/report_text.h"

#include "output/column_layout.h"

namespace vexor {

namespace {

// Two walks over the rows: the first finds how wide each column must be, the second writes.
template <typename ForEachRow>
std::string LaidOut(size_t rowCount, ForEachRow forEachRow) {
    ColumnLayout columns;
    forEachRow([&columns](const OutputRowView& view) { columns.Measure(view); });
    std::string out;
    out.reserve(rowCount * 64);
    forEachRow([&columns, &out](const OutputRowView& view) { columns.AppendRow(out, view); });
    return out;
}

}  // namespace

std::string ReportText(const OutputLog& log, std::span<const int> rows) {
    return LaidOut(rows.size(), [&log, rows](auto&& f) {
        for (const int row : rows)
            if (row >= 0) log.WithRow(static_cast<size_t>(row), f);
    });
}

std::string ReportText(const OutputLog& log) {
    // The rows there are now; rows appended meanwhile wait for the next copy.
    const size_t n = log.Size();
    return LaidOut(n, [&log, n](auto&& f) {
        for (size_t i = 0; i < n; ++i) log.WithRow(i, f);
    });
}

}  // namespace vexor
