#include "codec/blob_text.h"

#include <array>
#include <cstring>

namespace vexor {

namespace {

constexpr char16_t kBase64[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char16_t kHex[] = u"0123456789ABCDEF";
constexpr char16_t kBase32Hex[] = u"0123456789abcdefghijklmnopqrstuv";

// Two characters per lookup: a key or a signature is hundreds of characters, shown for every
// record of a signed answer.
struct CharPair {
    char16_t c[2];
};
constexpr auto kBase64Pairs = [] {
    std::array<CharPair, 4096> t{};
    for (size_t i = 0; i < 4096; ++i) t[i] = {{kBase64[i >> 6], kBase64[i & 63]}};
    return t;
}();
constexpr auto kHexPairs = [] {
    std::array<CharPair, 256> t{};
    for (size_t i = 0; i < 256; ++i) t[i] = {{kHex[i >> 4], kHex[i & 15]}};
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

char16_t* WriteBase64(char16_t* p, const uint8_t* b, size_t n) {
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = static_cast<uint32_t>(b[i]) << 16 | static_cast<uint32_t>(b[i + 1]) << 8 | b[i + 2];
        std::memcpy(p, &kBase64Pairs[v >> 12], sizeof(CharPair));
        std::memcpy(p + 2, &kBase64Pairs[v & 4095], sizeof(CharPair));
        p += 4;
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const uint32_t v = static_cast<uint32_t>(b[i]) << 16 | (two ? static_cast<uint32_t>(b[i + 1]) << 8 : 0u);
        *p++ = kBase64[v >> 18];
        *p++ = kBase64[(v >> 12) & 63];
        *p++ = two ? kBase64[(v >> 6) & 63] : u'=';
        *p++ = u'=';
    }
    return p;
}

char16_t* WriteHex(char16_t* p, const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i, p += 2) std::memcpy(p, &kHexPairs[b[i]], sizeof(CharPair));
    return p;
}

char16_t* WriteBase32Hex(char16_t* p, const uint8_t* b, size_t n) {
    uint32_t buffer = 0;
    int bits = 0;
    for (size_t i = 0; i < n; ++i) {
        buffer = (buffer << 8 | b[i]) & 0xFFFF;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            *p++ = kBase32Hex[(buffer >> bits) & 31];
        }
    }
    if (bits > 0) *p++ = kBase32Hex[(buffer << (5 - bits)) & 31];
    return p;
}

char16_t* Write(char16_t* p, const uint8_t* bytes, size_t count, BlobEncoding encoding) {
    switch (encoding) {
    case BlobEncoding::Base64: return WriteBase64(p, bytes, count);
    case BlobEncoding::Hex: return WriteHex(p, bytes, count);
    case BlobEncoding::Base32Hex: return WriteBase32Hex(p, bytes, count);
    }
    return p;
}

}  // namespace

void AppendEncoded(std::u16string& out, const uint8_t* bytes, size_t count, BlobEncoding encoding) {
    const size_t start = out.size();
    out.resize(start + EncodedLength(count, encoding));
    Write(out.data() + start, bytes, count, encoding);
}

bool BlobWraps(size_t count, BlobEncoding encoding) { return EncodedLength(count, encoding) > kBlobLineChars; }

void AppendWrappedBlob(std::u16string& out, const uint8_t* bytes, size_t count, BlobEncoding encoding,
                       bool afterText) {
    if (count == 0) return;
    if (!BlobWraps(count, encoding)) {
        if (afterText) out.push_back(u' ');
        AppendEncoded(out, bytes, count, encoding);
        return;
    }
    // Sized once, then written in place: line breaks and lines.
    const size_t perLine = BytesPerLine(encoding);
    const size_t lines = (count + perLine - 1) / perLine;
    const size_t breaks = afterText ? lines : lines - 1;
    const size_t start = out.size();
    out.resize(start + EncodedLength(count, encoding) + breaks * kDataNextLine.size());
    char16_t* p = out.data() + start;
    for (size_t done = 0; done < count; done += perLine) {
        if (afterText || done > 0) {
            std::memcpy(p, kDataNextLine.data(), kDataNextLine.size() * sizeof(char16_t));
            p += kDataNextLine.size();
        }
        p = Write(p, bytes + done, count - done < perLine ? count - done : perLine, encoding);
    }
}

}  // namespace vexor
