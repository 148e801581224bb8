/*
 * Turns a log row into one line of plain text. LayoutRowAsColumns drops the indent TABs, has
 * LayoutMarkup split the rest into cells and writes each through AppendRowText, whose returned
 * count decides where the next cell can start. Widths are counted in characters, not in UTF-8
 * bytes, or padding would drift after non-ASCII text.
 */
#include "output/row_columns.h"

#include "output/log_kind.h"
#include "output/markup_layout.h"
#include "text/text_encoding.h"

namespace vexor {

namespace {

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

}  // namespace

const char* KindColour(int32_t kind) {
    switch (kind) {
        case LogTitle: return "\x1b[1;34m";
        case LogProgress: return "\x1b[32m";
        case LogError: return "\x1b[1;31m";
        case LogHeading: return "\x1b[1m";
        default: return nullptr;
    }
}

// Ordinary text is gathered from plainStart and converted a run at a time. Runs break only at
// control characters, so a surrogate pair is never cut in two.
size_t AppendRowText(std::string& out, std::u16string_view text, bool escape, bool escapeTab) {
    size_t columns = 0;
    size_t plainStart = 0;
    auto flush = [&](size_t end) {
        if (end > plainStart) out += Utf16ToUtf8(text.substr(plainStart, end - plainStart));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (escape && IsControl(c) && (c != u'\t' || escapeTab)) {
            flush(i);
            plainStart = i + 1;
            const unsigned v = c;
            out += '\\';
            // IsControl accepts nothing above 0x9F, which is 159, so three decimal digits are
            // enough: ESC becomes \027.
            out += static_cast<char>('0' + v / 100);
            out += static_cast<char>('0' + v / 10 % 10);
            out += static_cast<char>('0' + v % 10);
            columns += 4;
            continue;
        }
        // A surrogate pair is one character.
        if (c < 0xDC00 || c > 0xDFFF) ++columns;
    }
    flush(text.size());
    return columns;
}

// Must count as AppendRowText does with both flags set, or measured widths would differ from what
// is written.
size_t RowTextColumns(std::u16string_view text) {
    size_t columns = 0;
    for (const char16_t c : text) {
        if (IsControl(c)) columns += 4;
        else if (c < 0xDC00 || c > 0xDFFF) ++columns;
    }
    return columns;
}

std::u16string_view RowTextAfterIndent(const OutputRowView& row) {
    std::u16string_view text(row.text);
    // Stops at the first character that is not a TAB; TABs beyond the indent stay in the text.
    for (int32_t n = 0; n < row.indent && !text.empty() && text.front() == u'\t'; ++n) text.remove_prefix(1);
    return text;
}

std::string LayoutRowAsColumns(const OutputRowView& row) {
    // A negative indent counts as none; cast to size_t it would ask for a huge string.
    std::string line(static_cast<size_t>(row.indent > 0 ? row.indent : 0) * 2, ' ');
    // The indent is shown as spaces; the TABs that carry it are not repeated.
    const std::u16string_view text = RowTextAfterIndent(row);

    size_t pos = 0;  // characters written after the indent
    for (const MarkupCell& cell : LayoutMarkup(text)) {
        // A cell at 100 pixels starts at character 10, or at 13 if the previous cell ended at 12.
        size_t start = static_cast<size_t>(cell.left / 10);
        // The previous cell reached this one's start: keep one space between them.
        if (pos > 0 && pos >= start) start = pos + 1;
        std::string body;
        const size_t length = AppendRowText(body, cell.text, true, true);
        if (!cell.toEnd && cell.align != CellAlign::Left) {
            const size_t width = static_cast<size_t>((cell.right - cell.left) / 10);
            if (length < width) {
                const size_t room = width - length;
                // With width 10 and 7 characters, a right-aligned cell moves by 3 and a centred
                // one by 1, as the half rounds down.
                start += cell.align == CellAlign::Right ? room : room / 2;
            }
        }
        // start is never below pos here, so the unsigned difference cannot wrap.
        line.append(start - pos, ' ');
        line += body;
        pos = start + length;
    }
    return line;
}

void AppendPrintedRow(std::string& out, const OutputRowView& row, bool colour) {
    const char* code = colour ? KindColour(row.kind) : nullptr;
    if (code != nullptr) out += code;
    out += LayoutRowAsColumns(row);
    if (code != nullptr) out += "\x1b[0m";
    out += '\n';
}

void AppendRowAsColumns(std::string& out, const OutputRowView& row) {
    out += LayoutRowAsColumns(row);
    out += '\n';
}

}  // namespace vexor
