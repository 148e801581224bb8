#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output/output_row.h"

namespace vexor {

// Plain-text columns shared by a set of rows (a copied selection, a saved report), so that a
// long cell on one row moves the columns after it on every row, not on its own row alone.
// Cell stops are the mark-up's pixel edges (10 pixels = 1 character); each stop's character
// column is as far right as its mark-up puts it and, for every cell that ends there, past that
// cell's longest text and one space. Rows are grouped by indent. Rows whose cells all fit lay out
// exactly as LayoutRowAsColumns lays them out alone.
//
// Measure every row first, then append them; a row appended without being measured still gets
// its text whole (an overflowing cell pushes the next one right).
class ColumnLayout {
public:
    void Measure(const OutputRowView& row);
    // The row on the measured columns, followed by a line feed.
    void AppendRow(std::string& out, const OutputRowView& row);

private:
    // The longest text, in characters, of the cells from pixel edge `left` to `right`.
    struct Need {
        int left;
        int right;
        size_t length;
    };
    struct Stop {
        int pixel;
        size_t column;
    };
    struct Group {
        int32_t indent;
        std::vector<int> edges;  // every edge a cell starts or ends at
        std::vector<Need> needs;
        std::vector<Stop> stops;  // resolved from the above
        bool resolved = false;
    };

    Group& GroupFor(int32_t indent);
    static void Resolve(Group& group);
    static size_t ColumnOf(const Group& group, int pixel);

    std::vector<Group> groups_;
};

}  // namespace vexor
