#include "text/utf8_text.h"

namespace vexor {

namespace {

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

void PutCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

void Utf8Text::AppendShown(std::string_view in) {
    // Decoded as the program's UTF-8 decoder does (each byte that starts no valid sequence is one
    // U+FFFD), so the text reads the same here as in the rows.
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const auto* end = p + in.size();
    while (p < end) {
        const unsigned char c = *p;
        char32_t cp = 0xFFFD;
        int extra = 0;
        char32_t min = 0;
        if (c < 0x80) cp = c;
        else if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else extra = -1;
        if (extra > 0) {
            bool ok = end - p > extra;
            for (int i = 1; ok && i <= extra; ++i) {
                if ((p[i] & 0xC0) != 0x80) ok = false;
                else cp = (cp << 6) | (p[i] & 0x3F);
            }
            if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                cp = 0xFFFD;
                extra = 0;
            }
        }
        p += extra > 0 ? extra + 1 : 1;
        if (extra < 0) cp = 0xFFFD;
        if (mode_ == Mode::Columns && IsControl(cp)) {
            text_.push_back('\\');
            text_.push_back(static_cast<char>('0' + cp / 100));
            text_.push_back(static_cast<char>('0' + cp / 10 % 10));
            text_.push_back(static_cast<char>('0' + cp % 10));
            continue;
        }
        PutCodePoint(text_, cp);
    }
}

void Utf8Text::BeginRow(std::string_view colour, int32_t indent) {
    colour_ = colour;
    indent_ = indent;
    text_.append(colour);
    text_.append(static_cast<size_t>(indent > 0 ? indent : 0) * 2, ' ');
    pos_ = 0;
    cellLeft_ = 0;
    padStart_ = cellStart_ = text_.size();
    cellColumn_ = 0;
}

void Utf8Text::EndCell() {
    if (text_.size() == cellStart_) {
        text_.resize(padStart_);  // an empty cell takes its room but pushes nothing
        return;
    }
    pos_ = cellColumn_ + Utf8Characters(text_.data() + cellStart_, text_.size() - cellStart_);
}

void Utf8Text::BeginCell() {
    size_t start = static_cast<size_t>(cellLeft_ / 10);
    // The previous cell reached this one's start: keep one space between them.
    if (pos_ > 0 && pos_ >= start) start = pos_ + 1;
    padStart_ = text_.size();
    text_.append(start - pos_, ' ');
    cellStart_ = text_.size();
    cellColumn_ = start;
}

void Utf8Text::Stop(int tens) {
    if (mode_ != Mode::Columns) return;
    EndCell();
    cellLeft_ += tens * 10;
    BeginCell();
}

void Utf8Text::EndRow() {
    EndCell();
    if (!colour_.empty()) text_.append("\x1b[0m");
    text_.push_back('\n');
}

void Utf8Text::NextLine() {
    if (mode_ != Mode::Columns) {
        text_.push_back('\n');
        return;
    }
    EndRow();
    BeginRow(colour_, indent_);
    Stop(45);
}

}  // namespace vexor
