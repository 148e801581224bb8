#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "text/decimal.h"

namespace vexor {

// Room at the end of a text for pieces whose greatest length is known, written through a pointer
// and cut to what was written when it goes: one change of the text's size for many small pieces,
// where each append would call out of line twice (a report is made of thousands of them).
class TextTail {
public:
    TextTail(std::u16string& text, size_t most) : text_(text) {
        const size_t at = text.size();
        text.resize(at + most);
        p_ = text.data() + at;
    }
    ~TextTail() { text_.resize(static_cast<size_t>(p_ - text_.data())); }
    TextTail(const TextTail&) = delete;
    TextTail& operator=(const TextTail&) = delete;

    // A literal: its length is known here, so the copy is a store or two.
    template <size_t N>
    void Put(const char16_t (&literal)[N]) {
        std::memcpy(p_, literal, (N - 1) * sizeof(char16_t));
        p_ += N - 1;
    }
    void Put(std::u16string_view text) {
        for (char16_t c : text) *p_++ = c;
    }
    void Put(char16_t c) { *p_++ = c; }
    void Decimal(uint32_t value) { p_ = WriteDecimal(p_, value); }
    // For writers of their own that take and return the position.
    char16_t*& At() { return p_; }

private:
    std::u16string& text_;
    char16_t* p_;
};

}  // namespace vexor
