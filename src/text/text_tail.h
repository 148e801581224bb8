#pragma once
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "text/decimal.h"
#include "text/text_out.h"

namespace vexor {

// Room at the end of a text for pieces whose greatest length is known, written through a pointer
// and cut to what was written when it goes: one change of the text's size for many small pieces,
// where each append would call out of line twice (a report is made of thousands of them).
// Builds with assertions check every write against the room reserved, so that a wrong estimate
// stops there rather than writing past it.
// S is std::u16string or Utf8Text (text_out.h).
template <typename S>
class TextTail {
public:
    using C = typename S::value_type;
    TextTail(S& text, size_t most) : text_(text) {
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
    void Put(const C (&literal)[N]) {
        Check(N - 1);
        std::memcpy(p_, literal, (N - 1) * sizeof(C));
        p_ += N - 1;
    }
    template <size_t N>
    void Put(const AsciiLiteral<N>& literal) {
        Check(N - 1);
        std::memcpy(p_, literal.template Data<C>(), (N - 1) * sizeof(C));
        p_ += N - 1;
    }
    void Put(std::basic_string_view<C> text) {
        Check(text.size());
        std::memcpy(p_, text.data(), text.size() * sizeof(C));
        p_ += text.size();
    }
    // ASCII text held in UTF-16 (the tables' names).
    void PutAscii(std::u16string_view text) {
        Check(text.size());
        p_ = WriteAscii(p_, text);
    }
    void Put(C c) {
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
    C*& At() {
        Check(0);
        return p_;
    }

private:
    void Check([[maybe_unused]] size_t count) const {
        assert(p_ <= end_ && count <= static_cast<size_t>(end_ - p_) && "TextTail: a write past the room reserved");
    }
    S& text_;
    C* p_;
    [[maybe_unused]] C* end_;  // read by the checks only
};

}  // namespace vexor
