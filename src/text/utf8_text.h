#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vexor {

// Characters (not bytes) of UTF-8 text: the bytes less the continuation bytes (10xxxxxx),
// eight bytes a step.
inline size_t Utf8Characters(const char* p, size_t n) {
    size_t continuations = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, p + i, 8);
        // One bit per continuation byte, at the bottom of its byte; the product sums the bytes
        // into the top one.
        const uint64_t bits = (x & ~(x << 1) & 0x8080808080808080ull) >> 7;
        continuations += static_cast<size_t>((bits * 0x0101010101010101ull) >> 56);
    }
    for (; i < n; ++i) continuations += (static_cast<uint8_t>(p[i]) & 0xC0) == 0x80;
    return n - continuations;
}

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

    // Appends to `text`, which holds what was written once this is destroyed (not before: room
    // is made at its end ahead of the writes, so that most writes are a store or a copy).
    explicit Utf8Text(std::string& text, Mode mode = Mode::Plain)
        : text_(text), mode_(mode), length_(text.size()) {}
    // Writes from text[length] on, into the room `text` already has beyond it, and leaves the
    // text as it is when destroyed: the owner of the room (a JSON document) takes size().
    struct InRoom {};
    Utf8Text(std::string& text, size_t length, InRoom) : text_(text), mode_(Mode::Plain), length_(length), inRoom_(true) {}
    ~Utf8Text() {
        if (!inRoom_) text_.resize(length_);
    }
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;

    // What the writers use of a std::basic_string.
    size_t size() const { return length_; }
    char* data() { return text_.data(); }
    void resize(size_t n) {
        if (n > text_.size()) Grow(n);
        length_ = n;
    }
    void push_back(char c) {
        if (length_ == text_.size()) Grow(length_ + 1);
        text_[length_++] = c;
    }
    void append(const char* p, size_t n) {
        if (text_.size() - length_ < n) Grow(length_ + n);
        std::memcpy(text_.data() + length_, p, n);
        length_ += n;
    }
    void append(size_t n, char c) {
        if (text_.size() - length_ < n) Grow(length_ + n);
        std::memset(text_.data() + length_, c, n);
        length_ += n;
    }
    void append(std::string_view s) { append(s.data(), s.size()); }
    // n blanks: a cell's padding, most often under 64.
    void Spaces(size_t n) {
        static constexpr char kBlanks[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
        if (n > sizeof kBlanks) {
            append(n, ' ');
            return;
        }
        // A copy of known length (a few stores); only n of it counts.
        if (text_.size() - length_ < sizeof kBlanks) Grow(length_ + sizeof kBlanks);
        std::memcpy(text_.data() + length_, kBlanks, sizeof kBlanks);
        length_ += n;
    }
    Mode GetMode() const { return mode_; }

    // UTF-8 that did not come through the presentation form (a name's Unicode form): as the
    // columns show any text, control characters as \DDD and bytes that are not UTF-8 as U+FFFD.
    void AppendShown(std::string_view utf8);

    // ---- Columns
    // Starts a row: its colour (an escape sequence, or empty) and indent (two spaces a level).
    void BeginRow(std::string_view colour, int32_t indent) {
        colour_ = colour;
        indent_ = indent;
        if (!colour.empty()) append(colour);
        if (indent > 0) append(static_cast<size_t>(indent) * 2, ' ');
        pos_ = 0;
        cellLeft_ = 0;
        padStart_ = cellStart_ = length_;
        cellColumn_ = 0;
    }
    // Ends the row with its line feed.
    void EndRow() {
        // The last cell runs to the row's end: only whether it holds text counts.
        if (length_ == cellStart_) length_ = padStart_;
        if (!colour_.empty()) append("\x1b[0m", 4);
        push_back('\n');
    }
    // Ends the current cell, `tens` tens of pixels wide (the mark-up's "<NN>").
    void Stop(int tens) {
        if (mode_ != Mode::Columns) return;
        EndCell();
        cellLeft_ += tens * 10;
        BeginCell();
    }
    // A continuation line of a record's data: a row of the same kind that starts under the Data
    // column (the rows' "\n<45>"). A line feed alone in the plain text.
    void NextLine();
    // For a writer of many continuation lines at once (a key's base64, sized once and written in
    // place): the bytes NextLine writes when the current cell holds text, put in `room`; empty
    // when they do not fit in kMostLineBreak. Once the lines are written, ContinuedAt(begin),
    // `begin` being where the last line's text starts, leaves the text as NextLine would have.
    static constexpr size_t kMostLineBreak = 128;
    std::string_view LineBreakText(char (&room)[kMostLineBreak]) const;
    void ContinuedAt(size_t begin);

    // Where the text stands, to go back to: a writer that finds its field unreadable after it
    // wrote part of it removes that part, continuation lines included.
    struct Mark {
        size_t size;
        size_t padStart, cellStart, cellColumn, pos;
        int cellLeft;
    };
    Mark GetMark() const { return Mark{length_, padStart_, cellStart_, cellColumn_, pos_, cellLeft_}; }
    void Restore(const Mark& m) {
        length_ = m.size;
        padStart_ = m.padStart;
        cellStart_ = m.cellStart;
        cellColumn_ = m.cellColumn;
        pos_ = m.pos;
        cellLeft_ = m.cellLeft;
    }

private:
    void Grow(size_t needed);
    void EndCell() {
        if (length_ == cellStart_) {
            length_ = padStart_;  // an empty cell takes its room but pushes nothing
            return;
        }
        pos_ = cellColumn_ + Utf8Characters(text_.data() + cellStart_, length_ - cellStart_);
    }
    void BeginCell() {
        size_t start = static_cast<size_t>(cellLeft_ / 10);
        // The previous cell reached this one's start: keep one space between them.
        if (pos_ > 0 && pos_ >= start) start = pos_ + 1;
        padStart_ = length_;
        Spaces(start - pos_);
        cellStart_ = length_;
        cellColumn_ = start;
    }

    std::string& text_;  // [0, length_) written, the rest room
    Mode mode_;
    size_t length_;
    bool inRoom_ = false;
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

}  // namespace vexor
