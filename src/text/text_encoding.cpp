/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, replacing what is malformed and
 * carrying on. Utf8ToUtf16 runs the appending decoder on an empty string; the other direction
 * joins surrogate pairs and leaves the byte layout to PutUtf8.
 */
#include "text/text_encoding.h"

#include <cstdint>

namespace vexor {

void AppendUtf8AsUtf16(std::u16string& out, std::string_view in) {
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const auto* end = p + in.size();
    // Enough for any input: no byte yields more than one unit, and four bytes yield two.
    out.reserve(out.size() + in.size());
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            out.push_back(c);
            ++p;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        // The least value this length may encode; C0 80 decodes to 0, below 0x80, and is refused
        // as overlong.
        char32_t min = 0;
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else { out.push_back(0xFFFD); ++p; continue; }
        if (end - p <= extra) { out.push_back(0xFFFD); ++p; continue; }
        bool ok = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Skips the lead byte only, so E2 41 gives U+FFFD and then 'A'.
            ++p;
            continue;
        }
        p += extra + 1;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, split into D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

std::u16string Utf8ToUtf16(std::string_view in) {
    std::u16string out;
    AppendUtf8AsUtf16(out, in);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            // The low half is used up; read again, it would add a U+FFFD.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        PutUtf8(out, cp);
    }
    return out;
}

}  // namespace vexor
