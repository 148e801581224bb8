#include "cli/row_printer.h"

#include <unistd.h>

#include <cerrno>

#include "output/row_columns.h"
#include "text/text_encoding.h"

namespace vexor {

namespace {

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a closed pipe: nothing more can be shown
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

std::string FormatRowAsFields(const OutputRowView& row, bool escapeControls) {
    std::string line = std::to_string(row.kind);
    line += '\t';
    line += std::to_string(row.indent);
    line += '\t';
    AppendRowText(line, row.text, escapeControls, false);
    return line;
}

void RowPrinter::RowsAppended(int /*first*/, std::span<const OutputRowView> rows) {
    std::string out;
    for (const OutputRowView& row : rows) {
        if (style_ == Style::Fields) {
            out += FormatRowAsFields(row, escapeControls_);
            out += '\n';
        } else {
            AppendPrintedRow(out, row, colour_);
        }
    }
    WriteAll(fd_, out);
}

}  // namespace vexor
