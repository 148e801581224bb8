#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

enum class CellAlign { Left, Center, Right };

// One cell of a row as the mark-up lays it out, in pixels from the left edge of the row's label.
// `toEnd` cells run to the label's right edge less 2 pixels; `right` is then meaningless.
struct MarkupCell {
    std::u16string text;  // the cell's characters with the tags taken out
    CellAlign align = CellAlign::Left;
    int left = 0;
    int right = 0;
    bool toEnd = false;
};

// Walks the row text: "<" two digits ">" ends a cell that many tens of pixels wide, "<L>", "<C>"
// and "<R>" set the current cell's alignment, a backslash and the character after it are text
// (both shown), everything else is text. Only cells that hold
// text are returned (an empty cell still takes its room).
std::vector<MarkupCell> LayoutMarkup(std::u16string_view text);

}  // namespace vexor
