#pragma once
#include <span>
#include <string>

#include "output/output_log.h"
#include "output/row_columns.h"

namespace vexor {

// KIND<TAB>INDENT<TAB>TEXT, the text as it stands (UTF-8); with `escapeControls` the control
// characters other than TAB are shown as \DDD.
std::string FormatRowAsFields(const OutputRowView& row, bool escapeControls);

// Prints each row as the log gets it, straight to a file descriptor.
class RowPrinter : public OutputListener {
public:
    enum class Style { Columns, Fields };
    RowPrinter(int fd, Style style, bool colour, bool escapeControls)
        : fd_(fd), style_(style), colour_(colour), escapeControls_(escapeControls) {}

    void RowsAppended(int first, std::span<const OutputRowView> rows) override;

private:
    int fd_;
    Style style_;
    bool colour_;
    bool escapeControls_;
};

}  // namespace vexor
