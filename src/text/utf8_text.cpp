#include "text/utf8_text.h"

#include <algorithm>

#include "text/text_encoding.h"

namespace vexor {

namespace {

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

}  // namespace

void Utf8Text::Grow(size_t needed) {
    // Straight to the capacity the string already has, up to 64 KiB more (a buffer kept from reply
    // to reply has room for the next): each growth is a call and a fill of the new room.
    const size_t kept = std::min(text_.capacity(), text_.size() + 65536);
    text_.resize(std::max({needed, text_.size() * 2 + 256, kept}));
}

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
            push_back('\\');
            push_back(static_cast<char>('0' + cp / 100));
            push_back(static_cast<char>('0' + cp / 10 % 10));
            push_back(static_cast<char>('0' + cp % 10));
            continue;
        }
        PutUtf8(*this, cp);
    }
}

namespace {

// The column where a continuation line's text starts: the Data column's stop.
constexpr int kDataStop = 45;

}  // namespace

void Utf8Text::NextLine() {
    if (mode_ != Mode::Columns) {
        push_back('\n');
        return;
    }
    EndRow();
    BeginRow(colour_, indent_);
    Stop(kDataStop);
}

std::string_view Utf8Text::LineBreakText(char (&room)[kMostLineBreak]) const {
    if (mode_ != Mode::Columns) return "\n";
    // What EndRow, BeginRow and the stop write after a cell with text: the colour's end, the line
    // feed, the colour, the indent and the empty first cells' padding.
    constexpr std::string_view kReset = "\x1b[0m";
    if (indent_ < 0) return {};
    const size_t length = (colour_.empty() ? 0 : kReset.size()) + 1 + colour_.size() +
                          static_cast<size_t>(indent_) * 2 + kDataStop;
    if (length > kMostLineBreak) return {};
    char* p = room;
    if (!colour_.empty()) {
        std::memcpy(p, kReset.data(), kReset.size());
        p += kReset.size();
    }
    *p++ = '\n';
    if (!colour_.empty()) {
        std::memcpy(p, colour_.data(), colour_.size());
        p += colour_.size();
    }
    std::memset(p, ' ', static_cast<size_t>(room + length - p));
    return std::string_view(room, length);
}

void Utf8Text::ContinuedAt(size_t begin) {
    if (mode_ != Mode::Columns) return;
    // As Stop(kDataStop) leaves a new row: an empty cell's padding, then the Data cell.
    pos_ = 0;
    cellLeft_ = kDataStop * 10;
    padStart_ = begin - kDataStop;
    cellStart_ = begin;
    cellColumn_ = kDataStop;
}

}  // namespace vexor
