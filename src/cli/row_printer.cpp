#include "cli/row_printer.h"

#include <unistd.h>

#include <cerrno>

#include "output/row_columns.h"
#include "text/text_encoding.h"

namespace vexor {

namespace {

const char* KindColour(int32_t kind) {
    switch (kind) {
        case LogTitle: return "\x1b[1;34m";
        case LogProgress: return "\x1b[32m";
        case LogError: return "\x1b[1;31m";
        case LogHeading: return "\x1b[1m";
        default: return nullptr;
    }
}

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
        } else {
            const char* colour = colour_ ? KindColour(row.kind) : nullptr;
            if (colour) out += colour;
            out += LayoutRowAsColumns(row);
            if (colour) out += "\x1b[0m";
        }
        out += '\n';
    }
    WriteAll(fd_, out);
}

}  // namespace vexor
