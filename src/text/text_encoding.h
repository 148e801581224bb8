#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor {

// The program's text is UTF-16; the system's 8-bit encoding is UTF-8.
// Invalid input never fails: bad UTF-8 bytes become U+FFFD, lone surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view in);
void AppendUtf8AsUtf16(std::u16string& out, std::string_view in);
std::string Utf16ToUtf8(std::u16string_view in);

// Appends the UTF-8 bytes of `cp` (a scalar value) to `out`, anything with push_back(char).
template <typename Out>
inline void PutUtf8(Out& out, char32_t cp) {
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

// The length of the valid UTF-8 sequence at bytes[0], or 0; `cp` receives its code point.
inline size_t Utf8Sequence(const uint8_t* bytes, size_t count, char32_t& cp) {
    const uint8_t c = bytes[0];
    size_t extra = 0;
    char32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (count <= extra) return 0;
    for (size_t i = 1; i <= extra; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (bytes[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return extra + 1;
}

}  // namespace vexor
