#include "present/json_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/cpu_features.h"
#include "text/decimal.h"
#include "text/text_encoding.h"

namespace vexor {

namespace {

// Whether a byte needs more than itself in a JSON string, or a check of its UTF-8: below 0x20,
// from 0x80 up, '"' or '\\'.
inline bool Special(unsigned char c) { return c < 0x20 || c >= 0x80 || c == '"' || c == '\\'; }

#if defined(__x86_64__)
// The special bytes of text[0, 32) as a mask. Signed compares: bytes from 0x80 up are below 0x20.
__attribute__((target("avx2"))) inline unsigned SpecialMask32(const char* text) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    const __m256i special =
        _mm256_or_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), v),
                        _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')),
                                        _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\\'))));
    return static_cast<unsigned>(_mm256_movemask_epi8(special));
}

// PlainPrefix for n >= 32, thirty-two bytes a step; the last step ends at n, over bytes already
// found plain, so that no byte is left to a loop of one at a time.
__attribute__((target("avx2"))) size_t PlainPrefixAvx2(const char* text, size_t n) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        if (const unsigned mask = SpecialMask32(text + i)) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
    if (i == n) return n;
    if (const unsigned mask = SpecialMask32(text + n - 32)) return n - 32 + static_cast<size_t>(__builtin_ctz(mask));
    return n;
}
#endif

#if defined(__SSE2__)
inline unsigned SpecialMask16(const char* text) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i special = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    return static_cast<unsigned>(_mm_movemask_epi8(special));
}
#endif

// The place of the first byte of text[0, n) that is not printable ASCII or is '"' or '\\', or n.
// Many bytes a step: the text of a reply is mostly plain. Inline for the short texts (names,
// members' names, numbers' neighbours) that are most of the calls.
inline size_t PlainPrefix(const char* text, size_t n) {
#if defined(__x86_64__)
    if (n >= 32 && HasAvx2()) return PlainPrefixAvx2(text, n);
#endif
    size_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        for (; i + 16 <= n; i += 16) {
            if (const unsigned mask = SpecialMask16(text + i)) return i + static_cast<size_t>(__builtin_ctz(mask));
        }
        if (i == n) return n;
        // The last step ends at n, over bytes already found plain.
        if (const unsigned mask = SpecialMask16(text + n - 16)) return n - 16 + static_cast<size_t>(__builtin_ctz(mask));
        return n;
    }
#endif
    for (; i < n; ++i)
        if (Special(static_cast<unsigned char>(text[i]))) return i;
    return n;
}

#if defined(__x86_64__)
// Thirty-two bytes to sixty-four digits a step: each nibble picks its digit from a table.
__attribute__((target("avx2"))) size_t WriteHexAvx2(char*& p, const uint8_t* bytes, size_t n) {
    const __m256i digits = _mm256_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D',
                                            'E', 'F', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B',
                                            'C', 'D', 'E', 'F');
    const __m256i low = _mm256_set1_epi8(0x0F);
    size_t i = 0;
    for (; i + 32 <= n; i += 32, p += 64) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        const __m256i high = _mm256_shuffle_epi8(digits, _mm256_and_si256(_mm256_srli_epi16(v, 4), low));
        const __m256i lowDigits = _mm256_shuffle_epi8(digits, _mm256_and_si256(v, low));
        // The pairs interleave within each 128-bit half: bytes 0-7 and 16-23, then 8-15 and 24-31.
        const __m256i first = _mm256_unpacklo_epi8(high, lowDigits);
        const __m256i second = _mm256_unpackhi_epi8(high, lowDigits);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), _mm256_permute2x128_si256(first, second, 0x31));
    }
    return i;
}
#endif

// The special bytes of text[at, n) from `at` on, up to sixteen, as a mask (bit 0 for `at`);
// `width` receives how many bytes it tells of.
inline unsigned SpecialsAt(const char* text, size_t n, size_t at, size_t& width) {
#if defined(__SSE2__)
    if (n - at >= 16) {
        width = 16;
        return SpecialMask16(text + at);
    }
    width = n - at;
    // The last bytes of a text of at least sixteen: the step ends at n, over bytes taken before.
    if (n >= 16) return SpecialMask16(text + n - 16) >> (16 - width);
#else
    width = n - at;
#endif
    unsigned mask = 0;
    for (size_t k = 0; k < width; ++k) mask |= unsigned{Special(static_cast<unsigned char>(text[at + k]))} << k;
    return mask;
}

// The second character of the two-character escape of a byte below 0x80, or 0 where the escape
// is \u00XX (the other control characters) or the byte needs none. A table, not a switch: the
// bytes escaped in a text come in no order a branch could learn.
constexpr auto kShortEscapes = [] {
    std::array<char, 128> t{};
    t['"'] = '"';
    t['\\'] = '\\';
    t['\b'] = 'b';
    t['\f'] = 'f';
    t['\n'] = 'n';
    t['\r'] = 'r';
    t['\t'] = 't';
    return t;
}();

// The length of the escape of c, a byte below 0x80 that PlainPrefix stops at.
inline size_t EscapeLength(unsigned char c) { return kShortEscapes[c] != 0 ? 2 : 6; }

// Writes the escape of c at p; returns the position after.
inline char* WriteEscape(char* p, unsigned char c) {
    p[0] = '\\';
    if (const char e = kShortEscapes[c]) {
        p[1] = e;
        return p + 2;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::memcpy(p + 1, "u00", 3);
    p[4] = kHex[c >> 4];
    p[5] = kHex[c & 15];
    return p + 6;
}

}  // namespace

char* WriteHex(char* p, const uint8_t* bytes, size_t n) {
    static constexpr auto kPairs = [] {
        constexpr char kDigits[] = "0123456789ABCDEF";
        std::array<std::array<char, 2>, 256> t{};
        for (size_t i = 0; i < 256; ++i) t[i] = {kDigits[i >> 4], kDigits[i & 15]};
        return t;
    }();
    size_t i = 0;
#if defined(__x86_64__)
    if (n >= 32 && HasAvx2()) i = WriteHexAvx2(p, bytes, n);
#endif
#if defined(__SSE2__)
    // Sixteen bytes to thirty-two digits a step: a digit is its nibble + '0', + 7 above 9.
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i seven = _mm_set1_epi8(7);
    auto digits = [&](__m128i nibbles) {
        return _mm_add_epi8(_mm_add_epi8(nibbles, zero), _mm_and_si128(_mm_cmpgt_epi8(nibbles, nine), seven));
    };
    for (; i + 16 <= n; i += 16, p += 32) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i high = digits(_mm_and_si128(_mm_srli_epi16(v, 4), low));
        const __m128i lowDigits = digits(_mm_and_si128(v, low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi8(high, lowDigits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_unpackhi_epi8(high, lowDigits));
    }
#endif
    for (; i < n; ++i, p += 2) std::memcpy(p, kPairs[bytes[i]].data(), 2);
    return p;
}

void JsonText::Grow(size_t n) { out_.resize(std::max(out_.size() * 2, std::max<size_t>(length_ + n, 1024))); }

void JsonText::LongNumber(uint64_t value) {
    if (value <= 0xFFFFFFFFu) {
        char* p = Room(10);
        length_ = static_cast<size_t>(WriteDecimal(p, static_cast<uint32_t>(value)) - out_.data());
    } else {
        const std::string digits = std::to_string(value);
        Append(digits.data(), digits.size());
    }
}

size_t JsonText::String(std::string_view text) {
    Separate();
    const size_t at = length_;
    const size_t n = text.size();
    const size_t plain = PlainPrefix(text.data(), n);
    if (plain == n) {
        char* p = Room(n + 2);
        *p = '"';
        std::memcpy(p + 1, text.data(), n);
        p[n + 1] = '"';
        length_ += n + 2;
        return at;
    }
    EscapedString(text, plain);
    return at;
}

void JsonText::EndStringInPlace(size_t at) {
    const size_t n = length_ - at;
    size_t i = PlainPrefix(out_.data() + at, n);
    if (i == n) {  // nothing to escape (most data)
        *Room(1) = '"';
        ++length_;
        return;
    }
    // The escapes are written in place, from the end back, so that each byte moves once and no
    // copy of the text is made: first where they go (a few line feeds or quotes, most often),
    // from the special bytes of a block at a time, taken in order (a scan that started again
    // after each one would pay its start and its end for each).
    constexpr size_t kMostEscapes = 64;
    uint32_t escapes[kMostEscapes];
    size_t count = 0;
    size_t longer = 0;
    const char* const text = out_.data() + at;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t block = i; block < n;) {
        size_t width = 0;
        unsigned mask = SpecialsAt(text, n, block, width);
        while (mask != 0) {
            const size_t j = block + static_cast<size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            if (j < i) continue;  // a continuation byte of a sequence taken whole
            if (s[j] >= 0x80) {
                char32_t cp = 0;
                const size_t length = Utf8Sequence(s + j, n - j, cp);
                if (length == 0) return EscapeFromCopy(at);  // not UTF-8: replaced
                i = j + length;
            } else {
                if (count == kMostEscapes) return EscapeFromCopy(at);
                escapes[count++] = static_cast<uint32_t>(j);
                longer += EscapeLength(s[j]) - 1;
                i = j + 1;
            }
        }
        block += width;
    }
    Room(longer + 1);
    char* const moved = out_.data() + at;  // where the room may have moved the text
    size_t end = n;
    size_t shift = longer;
    for (size_t k = count; k-- > 0;) {
        const size_t e = escapes[k];
        std::memmove(moved + e + 1 + shift, moved + e + 1, end - e - 1);
        const unsigned char c = static_cast<unsigned char>(moved[e]);
        shift -= EscapeLength(c) - 1;
        WriteEscape(moved + e + shift, c);
        end = e;
    }
    moved[n + longer] = '"';
    length_ = at + n + longer + 1;
}

// The rare text that needs more escapes than EndStringInPlace keeps track of, or is not UTF-8:
// escaped from a copy.
void JsonText::EscapeFromCopy(size_t at) {
    const std::string copy(out_.data() + at, length_ - at);
    length_ = at - 1;  // before the opening quote
    EscapedString(copy, PlainPrefix(copy.data(), copy.size()));
}

void JsonText::EscapedString(std::string_view text, size_t plain) {
    const size_t n = text.size();
    const size_t start = length_;
    // No byte takes more than six characters (\u00XX).
    char* p = Room(n * 6 + 2);
    *p++ = '"';
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (true) {
        std::memcpy(p, s + i, plain);
        p += plain;
        i += plain;
        if (i == n) break;
        const unsigned char c = s[i];
        if (c >= 0x80) {
            char32_t cp = 0;
            const size_t length = Utf8Sequence(s + i, n - i, cp);
            if (length == 0) {
                // Not UTF-8: replaced the way the library replaces it, by the library.
                length_ = start;
                const std::string dumped =
                    nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                Append(dumped.data(), dumped.size());
                return;
            }
            std::memcpy(p, s + i, length);
            p += length;
            i += length;
        } else {
            p = WriteEscape(p, c);
            ++i;
        }
        plain = PlainPrefix(text.data() + i, n - i);
    }
    *p++ = '"';
    length_ = static_cast<size_t>(p - out_.data());
}

}  // namespace vexor
