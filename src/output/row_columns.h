#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "output/output_row.h"

namespace vexor {

// Appends the text as UTF-8; with `escape`, control characters (TAB too when `escapeTab`) are
// written as \DDD so that received text cannot drive a terminal. Returns the number of
// characters the text takes on a line.
size_t AppendRowText(std::string& out, std::u16string_view text, bool escape, bool escapeTab);

// The number of characters AppendRowText(out, text, true, true) takes on a line, without
// writing it.
size_t RowTextColumns(std::u16string_view text);

// The row's text without the TABs that carry its indent (the columns show the indent as spaces).
std::u16string_view RowTextAfterIndent(const OutputRowView& row);

// The escape sequence that colours a printed row of the kind on a terminal, or null for none
// (the sequence "\x1b[0m" ends it).
const char* KindColour(int32_t kind);

// A row as vexor-query prints it: in its colour when `colour` is set, laid out as below, then
// a line feed.
void AppendPrintedRow(std::string& out, const OutputRowView& row, bool colour);

// Lays a row out as plain text: cells become columns (10 pixels of a cell stop = 1 character),
// a cell never truncates and an overflowing one pushes the next right by one space; two spaces
// per indent level; no mark-up. Control characters are shown as \DDD. The terminal, the
// clipboard and a saved report all use this one layout.
std::string LayoutRowAsColumns(const OutputRowView& row);
// The same, followed by a line feed, appended to `out`.
void AppendRowAsColumns(std::string& out, const OutputRowView& row);

}  // namespace vexor
