#include "output/markup_layout.h"

namespace vexor {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::vector<MarkupCell> LayoutMarkup(std::u16string_view text) {
    std::vector<MarkupCell> cells;
    MarkupCell cell;
    const size_t n = text.size();
    size_t p = 0;
    auto endCell = [&](int right, bool toEnd) {
        if (!cell.text.empty()) {
            cell.right = right;
            cell.toEnd = toEnd;
            cells.push_back(std::move(cell));
        }
        const int next = toEnd ? 0 : right;
        cell = MarkupCell{};
        cell.left = next;
    };
    while (p < n) {
        // A backslash and the character after it are text: text from a reply writes its '<' as
        // "\<" and its backslash as "\\", so no tag can come from it.
        if (text[p] == u'\\' && p + 1 < n) {
            cell.text.push_back(text[p]);
            cell.text.push_back(text[p + 1]);
            p += 2;
            if (p == n) endCell(0, true);
            continue;
        }
        if (p + 2 < n && text[p] == u'<' && text[p + 2] == u'>' &&
            (text[p + 1] == u'L' || text[p + 1] == u'C' || text[p + 1] == u'R')) {
            cell.align = text[p + 1] == u'L' ? CellAlign::Left
                       : text[p + 1] == u'C' ? CellAlign::Center
                                             : CellAlign::Right;
            p += 3;
            if (p == n) endCell(0, true);
            continue;
        }
        if (p + 3 < n && text[p] == u'<' && IsDigit(text[p + 1]) && IsDigit(text[p + 2]) && text[p + 3] == u'>') {
            const int width = ((text[p + 1] - u'0') * 10 + (text[p + 2] - u'0')) * 10;
            p += 4;
            endCell(cell.left + width, false);
            continue;
        }
        cell.text.push_back(text[p]);
        ++p;
        if (p == n) endCell(0, true);
    }
    return cells;
}

}  // namespace vexor
