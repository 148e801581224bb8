#include "output/column_layout.h"

#include <algorithm>

#include "output/markup_layout.h"
#include "output/row_columns.h"

namespace vexor {

ColumnLayout::Group& ColumnLayout::GroupFor(int32_t indent) {
    for (Group& g : groups_)
        if (g.indent == indent) return g;
    Group& g = groups_.emplace_back();
    g.indent = indent;
    g.edges.push_back(0);
    return g;
}

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// Characters one UTF-16 unit takes in the plain text (as RowTextColumns counts them).
size_t ColumnsOfUnit(char16_t c) {
    if (IsControl(c)) return 4;
    return c >= 0xDC00 && c <= 0xDFFF ? 0 : 1;
}

// Walks the row's cells as LayoutMarkup does, without copying their text: f(left, right, toEnd,
// length) for each cell that holds text. Measuring a whole report walks every row once more
// than writing it does, so this walk stays free of allocations.
template <typename F>
void ForEachCellLength(std::u16string_view text, F&& f) {
    int left = 0;
    size_t length = 0;
    bool any = false;
    auto endCell = [&](int right, bool toEnd) {
        if (any) f(left, right, toEnd, length);
        left = toEnd ? 0 : right;
        length = 0;
        any = false;
    };
    const size_t n = text.size();
    size_t p = 0;
    while (p < n) {
        if (text[p] == u'\\' && p + 1 < n) {
            length += ColumnsOfUnit(text[p]) + ColumnsOfUnit(text[p + 1]);
            any = true;
            p += 2;
            if (p == n) endCell(0, true);
            continue;
        }
        if (p + 2 < n && text[p] == u'<' && text[p + 2] == u'>' &&
            (text[p + 1] == u'L' || text[p + 1] == u'C' || text[p + 1] == u'R')) {
            p += 3;
            if (p == n) endCell(0, true);
            continue;
        }
        if (p + 3 < n && text[p] == u'<' && IsDigit(text[p + 1]) && IsDigit(text[p + 2]) && text[p + 3] == u'>') {
            const int width = ((text[p + 1] - u'0') * 10 + (text[p + 2] - u'0')) * 10;
            p += 4;
            endCell(left + width, false);
            continue;
        }
        length += ColumnsOfUnit(text[p]);
        any = true;
        ++p;
        if (p == n) endCell(0, true);
    }
}

}  // namespace

void ColumnLayout::Measure(const OutputRowView& row) {
    Group* g = nullptr;
    ForEachCellLength(RowTextAfterIndent(row), [&](int left, int right, bool toEnd, size_t length) {
        if (g == nullptr) {
            g = &GroupFor(row.indent);
            g->resolved = false;
        }
        auto addEdge = [g](int pixel) {
            if (std::find(g->edges.begin(), g->edges.end(), pixel) == g->edges.end()) g->edges.push_back(pixel);
        };
        addEdge(left);
        // A cell that runs to the row's end has no width to keep.
        if (toEnd) return;
        addEdge(right);
        for (Need& n : g->needs) {
            if (n.left != left || n.right != right) continue;
            n.length = std::max(n.length, length);
            return;
        }
        g->needs.push_back({left, right, length});
    });
}

void ColumnLayout::Resolve(Group& g) {
    std::sort(g.edges.begin(), g.edges.end());
    g.stops.clear();
    for (const int edge : g.edges) {
        // As far right as the mark-up puts it after the previous stop...
        size_t column = g.stops.empty() ? static_cast<size_t>(edge / 10)
                                        : g.stops.back().column + static_cast<size_t>((edge - g.stops.back().pixel) / 10);
        // ... and past the longest text of every cell that ends here, with one space after it.
        for (const Need& n : g.needs)
            if (n.right == edge) column = std::max(column, ColumnOf(g, n.left) + n.length + 1);
        g.stops.push_back({edge, column});
    }
    g.resolved = true;
}

size_t ColumnLayout::ColumnOf(const Group& g, int pixel) {
    // The last stop at or before the edge; an edge no measured row has is placed from it.
    auto after = std::upper_bound(g.stops.begin(), g.stops.end(), pixel,
                                  [](int p, const Stop& s) { return p < s.pixel; });
    if (after == g.stops.begin()) return static_cast<size_t>(pixel > 0 ? pixel / 10 : 0);
    const Stop& s = *(after - 1);
    return s.column + static_cast<size_t>((pixel - s.pixel) / 10);
}

void ColumnLayout::AppendRow(std::string& out, const OutputRowView& row) {
    const std::u16string_view text = RowTextAfterIndent(row);
    const Group* g = nullptr;
    for (Group& candidate : groups_) {
        if (candidate.indent != row.indent) continue;
        if (!candidate.resolved) Resolve(candidate);
        g = &candidate;
    }
    static const Group kUnmeasured{};
    const Group& group = g != nullptr ? *g : kUnmeasured;

    out.append(static_cast<size_t>(row.indent > 0 ? row.indent : 0) * 2, ' ');
    size_t pos = 0;  // characters written after the indent
    for (const MarkupCell& cell : LayoutMarkup(text)) {
        const size_t left = ColumnOf(group, cell.left);
        size_t start = left;
        // A cell of an unmeasured row reached this one's start: keep one space between them.
        if (pos > 0 && pos >= start) start = pos + 1;
        const size_t length = RowTextColumns(cell.text);
        if (!cell.toEnd && cell.align != CellAlign::Left) {
            const size_t right = ColumnOf(group, cell.right);
            const size_t marked = static_cast<size_t>((cell.right - cell.left) / 10);
            size_t width = right > left ? right - left : 0;
            // A column widened for its longest text keeps its last character for the space.
            if (width > marked) --width;
            if (length < width) {
                const size_t room = width - length;
                start += cell.align == CellAlign::Right ? room : room / 2;
            }
        }
        out.append(start - pos, ' ');
        AppendRowText(out, cell.text, true, true);
        pos = start + length;
    }
    out += '\n';
}

}  // namespace vexor
