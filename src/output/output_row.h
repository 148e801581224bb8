#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "output/log_kind.h"

namespace vexor {

// One line of the log. Text never holds a line feed; it may hold cell mark-up.
struct OutputRow {
    std::u16string text;
    int32_t kind = LogBlank;
    int32_t image = -1;
    int32_t indent = 0;
};

// A row as the log holds it: the text is a view into the log's own storage, valid only while
// the log's data lock is held (inside a listener call or WithRow).
struct OutputRowView {
    std::u16string_view text;
    int32_t kind = LogBlank;
    int32_t image = -1;
    int32_t indent = 0;

    OutputRowView() = default;
    OutputRowView(std::u16string_view text, int32_t kind, int32_t image, int32_t indent)
        : text(text), kind(kind), image(image), indent(indent) {}
    OutputRowView(const OutputRow& row) : text(row.text), kind(row.kind), image(row.image), indent(row.indent) {}
};

}  // namespace vexor
