#include "present/blob_text.h"

#include <array>
#include <cstring>

#include "text/cpu_features.h"
#include "text/utf8_text.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vexor {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kBase32Hex[] = "0123456789abcdefghijklmnopqrstuv";

// Two characters per lookup: a key or a signature is hundreds of characters, shown for every
// record of a signed answer. C is the text's character type (char16_t, or char for UTF-8).
template <typename C>
struct CharPair {
    C c[2];
};
template <typename C>
constexpr auto kBase64Pairs = [] {
    std::array<CharPair<C>, 4096> t{};
    for (size_t i = 0; i < 4096; ++i) t[i] = {{static_cast<C>(kBase64[i >> 6]), static_cast<C>(kBase64[i & 63])}};
    return t;
}();
template <typename C>
constexpr auto kHexPairs = [] {
    std::array<CharPair<C>, 256> t{};
    for (size_t i = 0; i < 256; ++i) t[i] = {{static_cast<C>(kHex[i >> 4]), static_cast<C>(kHex[i & 15])}};
    return t;
}();

size_t EncodedLength(size_t count, BlobEncoding encoding) {
    switch (encoding) {
    case BlobEncoding::Base64: return (count + 2) / 3 * 4;
    case BlobEncoding::Hex: return count * 2;
    case BlobEncoding::Base32Hex: return (count * 8 + 4) / 5;
    }
    return 0;
}

// Bytes per full line: whole groups of the encoding, so a line never splits one.
size_t BytesPerLine(BlobEncoding encoding) {
    switch (encoding) {
    case BlobEncoding::Base64: return kBlobLineChars / 4 * 3;
    case BlobEncoding::Hex: return kBlobLineChars / 2;
    case BlobEncoding::Base32Hex: return kBlobLineChars / 8 * 5;
    }
    return kBlobLineChars;
}

#if defined(__x86_64__)
// Twenty-four bytes to thirty-two characters per step (the shuffle-and-multiply method of Muła
// and Lemire): keys and signatures are most of the text of a signed answer. Reads only the 24
// bytes it encodes.
struct Base64Tables {
    __m256i spread;
    __m256i shifts;
};

__attribute__((target("avx2"))) inline Base64Tables MakeBase64Tables() {
    // Each 32-bit lane gets the three bytes of one group as b1 b0 b2 b1; the upper half reads
    // from 8 bytes on, so its groups sit 4 bytes further in.
    return {_mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                             5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14),
            _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                             '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,  //
                             'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                             '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0)};
}

// b[0, 24) to p[0, 32).
template <typename C>
__attribute__((target("avx2"))) inline void WriteBase64Step(C* p, const uint8_t* b, const Base64Tables& t) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8));
    const __m256i in = _mm256_shuffle_epi8(_mm256_set_m128i(hi, lo), t.spread);
    // The four 6-bit values of each group, one per byte.
    const __m256i a =
        _mm256_mulhi_epu16(_mm256_and_si256(in, _mm256_set1_epi32(0x0FC0FC00)), _mm256_set1_epi32(0x04000040));
    const __m256i c =
        _mm256_mullo_epi16(_mm256_and_si256(in, _mm256_set1_epi32(0x003F03F0)), _mm256_set1_epi32(0x01000010));
    const __m256i values = _mm256_or_si256(a, c);
    // Value to alphabet: an offset chosen by the value's range, through a 16-entry table.
    __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
    range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
    const __m256i text = _mm256_add_epi8(values, _mm256_shuffle_epi8(t.shifts, range));
    if constexpr (sizeof(C) == 1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), text);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(text)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16),
                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(text, 1)));
    }
}

// Twenty-four bytes to thirty-two characters per step (the shuffle-and-multiply method of Muła
// and Lemire): keys and signatures are most of the text of a signed answer. Reads only the bytes
// it encodes; returns how many it did.
template <typename C>
__attribute__((target("avx2"))) size_t WriteBase64Avx2(C*& p, const uint8_t* b, size_t n) {
    const Base64Tables tables = MakeBase64Tables();
    size_t i = 0;
    for (; i + 24 <= n; i += 24, p += 32) WriteBase64Step(p, b + i, tables);
    return i;
}

// Whole lines of a wrapped field, each after a line break but the first unless `breakFirst`:
// one call for a key's every line.
constexpr size_t kBase64LineBytes = kBlobLineChars / 4 * 3;
static_assert(kBase64LineBytes % 24 == 0, "a line is whole steps");
template <typename C>
__attribute__((target("avx2"))) size_t WriteBase64LinesAvx2(C*& p, const uint8_t* b, size_t lines, bool breakFirst,
                                                            std::basic_string_view<C> lineBreak) {
    const Base64Tables tables = MakeBase64Tables();
    for (size_t line = 0; line < lines; ++line) {
        if (breakFirst || line > 0) {
            std::memcpy(p, lineBreak.data(), lineBreak.size() * sizeof(C));
            p += lineBreak.size();
        }
        const uint8_t* const bytes = b + line * kBase64LineBytes;
        for (size_t k = 0; k < kBase64LineBytes; k += 24, p += 32) WriteBase64Step(p, bytes + k, tables);
    }
    return lines * kBase64LineBytes;
}

#endif

template <typename C>
C* WriteBase64(C* p, const uint8_t* b, size_t n) {
    size_t i = 0;
#if defined(__x86_64__)
    if (n >= 24 && HasAvx2()) i = WriteBase64Avx2(p, b, n);
#endif
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = static_cast<uint32_t>(b[i]) << 16 | static_cast<uint32_t>(b[i + 1]) << 8 | b[i + 2];
        std::memcpy(p, &kBase64Pairs<C>[v >> 12], sizeof(CharPair<C>));
        std::memcpy(p + 2, &kBase64Pairs<C>[v & 4095], sizeof(CharPair<C>));
        p += 4;
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const uint32_t v = static_cast<uint32_t>(b[i]) << 16 | (two ? static_cast<uint32_t>(b[i + 1]) << 8 : 0u);
        *p++ = static_cast<C>(kBase64[v >> 18]);
        *p++ = static_cast<C>(kBase64[(v >> 12) & 63]);
        *p++ = static_cast<C>(two ? kBase64[(v >> 6) & 63] : '=');
        *p++ = '=';
    }
    return p;
}

template <typename C>
C* WriteHex(C* p, const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i, p += 2) std::memcpy(p, &kHexPairs<C>[b[i]], sizeof(CharPair<C>));
    return p;
}

template <typename C>
C* WriteBase32Hex(C* p, const uint8_t* b, size_t n) {
    uint32_t buffer = 0;
    int bits = 0;
    for (size_t i = 0; i < n; ++i) {
        buffer = (buffer << 8 | b[i]) & 0xFFFF;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            *p++ = static_cast<C>(kBase32Hex[(buffer >> bits) & 31]);
        }
    }
    if (bits > 0) *p++ = static_cast<C>(kBase32Hex[(buffer << (5 - bits)) & 31]);
    return p;
}

template <typename C>
C* Write(C* p, const uint8_t* bytes, size_t count, BlobEncoding encoding) {
    switch (encoding) {
    case BlobEncoding::Base64: return WriteBase64(p, bytes, count);
    case BlobEncoding::Hex: return WriteHex(p, bytes, count);
    case BlobEncoding::Base32Hex: return WriteBase32Hex(p, bytes, count);
    }
    return p;
}

}  // namespace

template <typename S>
void AppendEncoded(S& out, const uint8_t* bytes, size_t count, BlobEncoding encoding) {
    const size_t start = out.size();
    out.resize(start + EncodedLength(count, encoding));
    Write(out.data() + start, bytes, count, encoding);
}

bool BlobWraps(size_t count, BlobEncoding encoding) { return EncodedLength(count, encoding) > kBlobLineChars; }

namespace {

// The lines of a wrapped field written at p, which has room for them (WrappedLength), each
// after `lineBreak` but the first unless `afterText`.
template <typename C>
void WriteWrappedLines(C* p, const uint8_t* bytes, size_t count, BlobEncoding encoding, bool afterText,
                       std::basic_string_view<C> lineBreak) {
    const size_t perLine = BytesPerLine(encoding);
    size_t done = 0;
#if defined(__x86_64__)
    if (encoding == BlobEncoding::Base64 && HasAvx2())
        done = WriteBase64LinesAvx2(p, bytes, count / perLine, afterText, lineBreak);
#endif
    for (; done < count; done += perLine) {
        if (afterText || done > 0) {
            std::memcpy(p, lineBreak.data(), lineBreak.size() * sizeof(C));
            p += lineBreak.size();
        }
        p = Write(p, bytes + done, count - done < perLine ? count - done : perLine, encoding);
    }
}

// The length of a wrapped field's text with a line break of `breakLength` before each line but
// the first unless `afterText`.
size_t WrappedLength(size_t count, BlobEncoding encoding, bool afterText, size_t breakLength) {
    const size_t perLine = BytesPerLine(encoding);
    const size_t lines = (count + perLine - 1) / perLine;
    const size_t breaks = afterText ? lines : lines - 1;
    return EncodedLength(count, encoding) + breaks * breakLength;
}

}  // namespace

void AppendWrappedBlob(std::u16string& out, const uint8_t* bytes, size_t count, BlobEncoding encoding,
                       bool afterText) {
    if (count == 0) return;
    if (!BlobWraps(count, encoding)) {
        if (afterText) out.push_back(u' ');
        AppendEncoded(out, bytes, count, encoding);
        return;
    }
    // Sized once, then written in place: line breaks and lines.
    const size_t start = out.size();
    out.resize(start + WrappedLength(count, encoding, afterText, kDataNextLine.size()));
    WriteWrappedLines(out.data() + start, bytes, count, encoding, afterText, kDataNextLine);
}

void AppendWrappedBlob(Utf8Text& out, const uint8_t* bytes, size_t count, BlobEncoding encoding, bool afterText) {
    if (count == 0) return;
    if (!BlobWraps(count, encoding)) {
        if (afterText) out.push_back(' ');
        AppendEncoded(out, bytes, count, encoding);
        return;
    }
    // The line break the text gives (a line feed, or in the columns the padding to the Data
    // column): sized once and written in place, as the rows' text is.
    char room[Utf8Text::kMostLineBreak];
    const std::string_view lineBreak = out.LineBreakText(room);
    const size_t perLine = BytesPerLine(encoding);
    if (!lineBreak.empty()) {
        const size_t start = out.size();
        out.resize(start + WrappedLength(count, encoding, afterText, lineBreak.size()));
        WriteWrappedLines(out.data() + start, bytes, count, encoding, afterText, lineBreak);
        const size_t lastLine = count % perLine != 0 ? count % perLine : perLine;
        out.ContinuedAt(out.size() - EncodedLength(lastLine, encoding));
        return;
    }
    // A line at a time (a break too long for the room).
    for (size_t done = 0; done < count; done += perLine) {
        if (afterText || done > 0) out.NextLine();
        AppendEncoded(out, bytes + done, count - done < perLine ? count - done : perLine, encoding);
    }
}

template void AppendEncoded(std::u16string&, const uint8_t*, size_t, BlobEncoding);
template void AppendEncoded(Utf8Text&, const uint8_t*, size_t, BlobEncoding);

}  // namespace vexor
