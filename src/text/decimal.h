#pragma once
#include <cstdint>
#include <string>

namespace vexor {

namespace detail {
// "00" to "99", so that a number is written two digits per division.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
}  // namespace detail

// The number of decimal digits of value (1 to 10).
inline unsigned DecimalDigits(uint32_t value) {
    static constexpr uint32_t kPowers[10] = {0,      10,      100,      1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};
    // The bit length gives the digit count or one more (1233 / 4096 is just above log10(2)).
    const unsigned bits = 32 - static_cast<unsigned>(__builtin_clz(value | 1));
    const unsigned guess = (bits * 1233) >> 12;
    return guess + (value >= kPowers[guess] ? 1 : 0);
}

// Writes the unsigned decimal of value at dest (room for 10 characters); returns the position
// after the digits. They are written in place from the last one: no copy of a scratch buffer.
// (UTF-16 or UTF-8: C is the text's character type.)
template <typename C>
inline C* WriteDecimal(C* dest, uint32_t value) {
    C* const end = dest + DecimalDigits(value);
    C* p = end;
    while (value >= 100) {
        const unsigned pair = (value % 100) * 2;
        value /= 100;
        *--p = static_cast<C>(detail::kDigitPairs[pair + 1]);
        *--p = static_cast<C>(detail::kDigitPairs[pair]);
    }
    if (value >= 10) {
        *--p = static_cast<C>(detail::kDigitPairs[value * 2 + 1]);
        *--p = static_cast<C>(detail::kDigitPairs[value * 2]);
    } else {
        *--p = static_cast<C>('0' + value);
    }
    return end;
}

// Unsigned decimal, appended in one piece (a report formats many small numbers per row).
template <typename S>
inline void AppendDecimal(S& out, uint32_t value) {
    using C = typename S::value_type;
    if (value < 10) {  // most numbers of a report: push_back stays inline
        out.push_back(static_cast<C>('0' + value));
        return;
    }
    C digits[10];
    out.append(digits, static_cast<size_t>(WriteDecimal(digits, value) - digits));
}

// The same, padded on the left to `width` with zeros or blanks.
template <typename S>
inline void AppendDecimal(S& out, uint32_t value, int width, bool zeroPad) {
    using C = typename S::value_type;
    C digits[10];
    const size_t n = static_cast<size_t>(WriteDecimal(digits, value) - digits);
    if (width > 0 && static_cast<size_t>(width) > n)
        out.append(static_cast<size_t>(width) - n, static_cast<C>(zeroPad ? '0' : ' '));
    out.append(digits, n);
}

}  // namespace vexor
