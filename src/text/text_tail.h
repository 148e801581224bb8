#pragma once
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "text/decimal.h"

namespace vexor {

// Room at the end of a text for pieces whose greatest length is known, written through a pointer
// and cut to what was written when it goes: one change of the text's size for many small pieces,
// where each append would call out of line twice (a report is made of thousands of them).
// Builds with assertions check every write against the room reserved, so that a wrong estimate
// stops there rather than writing past it.
class TextTail {
public:
    TextTail(std::u16string& text, size_t most) : text_(text) {
        const size_t at = text.size();
        text.resize(at + most);
        p_ = text.data() + at;
        end_ = p_ + most;
    }
    ~TextTail() {
        Check(0);
        text_.resize(static_cast<size_t>(p_ - text_.data()));
    }
    TextTail(const TextTail&) = delete;
    TextTail& operator=(const TextTail&) = delete;

    // A literal: its length is known here, so the copy is a store or two.
    template <size_t N>
    void Put(const char16_t (&literal)[N]) {
        Check(N - 1);
        std::memcpy(p_, literal, (N - 1) * sizeof(char16_t));
        p_ += N - 1;
    }
    void Put(std::u16string_view text) {
        Check(text.size());
        std::memcpy(p_, text.data(), text.size() * sizeof(char16_t));
        p_ += text.size();
    }
    void Put(char16_t c) {
        Check(1);
        *p_++ = c;
    }
    void Decimal(uint32_t value) {
#ifndef NDEBUG
        Check(DecimalDigits(value));
#endif
        p_ = WriteDecimal(p_, value);
    }
    // For writers of their own that take and return the position; what they wrote is checked at
    // the next write and when the tail goes.
    char16_t*& At() {
        Check(0);
        return p_;
    }

private:
    void Check([[maybe_unused]] size_t count) const {
        assert(p_ <= end_ && count <= static_cast<size_t>(end_ - p_) && "TextTail: a write past the room reserved");
    }
    std::u16string& text_;
    char16_t* p_;
    [[maybe_unused]] char16_t* end_;  // read by the checks only
};

}  // namespace vexor
