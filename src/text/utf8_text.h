#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor {

// A text the report's writers write in UTF-8, where the window's rows get UTF-16 with cell
// mark-up. The writers are templates over the text they write (std::u16string or this); what
// the mark-up says in the rows is said here by calls instead:
//   - Plain: a continuation line is a line feed; cell stops write nothing (the JSON form's data
//     text, the zone-file form);
//   - Columns: the printed columns of vexor-query, laid out while they are written: a cell stop
//     pads to the next column (one space when the cell overflows it), an empty cell takes no
//     room, a continuation line starts under the Data column, every line is coloured by its kind.
// Columns are counted as characters: received text reaches it as its presentation form (valid
// UTF-8 with no control characters) or through AppendShown, which escapes them.
class Utf8Text {
public:
    using value_type = char;
    enum class Mode { Plain, Columns };

    explicit Utf8Text(std::string& text, Mode mode = Mode::Plain) : text_(text), mode_(mode) {}
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;

    // What the writers use of a std::basic_string.
    size_t size() const { return text_.size(); }
    char* data() { return text_.data(); }
    void resize(size_t n) { text_.resize(n); }
    void push_back(char c) { text_.push_back(c); }
    void append(const char* p, size_t n) { text_.append(p, n); }
    void append(size_t n, char c) { text_.append(n, c); }
    void append(std::string_view s) { text_.append(s); }
    std::string& Str() { return text_; }
    Mode GetMode() const { return mode_; }

    // UTF-8 that did not come through the presentation form (a name's Unicode form): as the
    // columns show any text, control characters as \DDD and bytes that are not UTF-8 as U+FFFD.
    void AppendShown(std::string_view utf8);

    // ---- Columns
    // Starts a row: its colour (an escape sequence, or empty) and indent (two spaces a level).
    void BeginRow(std::string_view colour, int32_t indent);
    // Ends the row with its line feed.
    void EndRow();
    // Ends the current cell, `tens` tens of pixels wide (the mark-up's "<NN>").
    void Stop(int tens);
    // A continuation line of a record's data: a row of the same kind that starts under the Data
    // column (the rows' "\n<45>"). A line feed alone in the plain text.
    void NextLine();

    // Where the text stands, to go back to: a writer that finds its field unreadable after it
    // wrote part of it removes that part, continuation lines included.
    struct Mark {
        size_t size;
        size_t padStart, cellStart, cellColumn, pos;
        int cellLeft;
    };
    Mark GetMark() const { return Mark{text_.size(), padStart_, cellStart_, cellColumn_, pos_, cellLeft_}; }
    void Restore(const Mark& m) {
        text_.resize(m.size);
        padStart_ = m.padStart;
        cellStart_ = m.cellStart;
        cellColumn_ = m.cellColumn;
        pos_ = m.pos;
        cellLeft_ = m.cellLeft;
    }

private:
    void EndCell();
    void BeginCell();

    std::string& text_;
    Mode mode_;
    std::string_view colour_;
    int32_t indent_ = 0;
    // The current line: the cell being written starts at pixel cellLeft_, its padding at byte
    // padStart_ and its text at byte cellStart_, column cellColumn_; pos_ is the column after the
    // last cell that held text (columns count from after the indent).
    size_t padStart_ = 0;
    size_t cellStart_ = 0;
    size_t cellColumn_ = 0;
    size_t pos_ = 0;
    int cellLeft_ = 0;
};

// Characters (not bytes) of UTF-8 text.
inline size_t Utf8Characters(const char* p, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) count += (static_cast<uint8_t>(p[i]) & 0xC0) != 0x80;
    return count;
}

}  // namespace vexor
