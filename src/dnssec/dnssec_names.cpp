/*
 * Handles uncompressed wire names, type bitmaps and NSEC3 hashes for DNSSEC checks. Most of the
 * name functions rest on NameLabelsOf, which cuts a name into views of its labels; suffixes,
 * ancestry, ordering and text output are worked out from those. TextToWireName goes the other way
 * and produces the lower-case form that the byte-wise comparisons rely on. The hash and base32hex
 * functions yield raw bytes, so a computed hash can be compared with a decoded one.
 */
#include "dnssec/dnssec_names.h"

#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <algorithm>
#include <cctype>

#include "wire/name_encoding.h"

namespace vexor {

namespace {

uint8_t Lower(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b; }

}  // namespace

// The views are valid only as long as the bytes behind `name`.
std::vector<std::span<const uint8_t>> NameLabelsOf(std::span<const uint8_t> name) {
    std::vector<std::span<const uint8_t>> labels;
    size_t pos = 0;
    // A malformed name gives no error: the walk ends at the first bad or cut-off label and returns
    // those before it.
    while (pos < name.size() && name[pos] != 0 && name[pos] < 64 && pos + 1 + name[pos] <= name.size()) {
        labels.push_back(name.subspan(pos + 1, name[pos]));
        pos += 1 + name[pos];
    }
    return labels;
}

int NameLabelCount(std::span<const uint8_t> name) { return static_cast<int>(NameLabelsOf(name).size()); }

WireName NameSuffix(std::span<const uint8_t> name, int keep) {
    const auto labels = NameLabelsOf(name);
    WireName out;
    const int count = static_cast<int>(labels.size());
    for (int i = std::max(0, count - keep); i < count; ++i) {
        out.push_back(static_cast<uint8_t>(labels[i].size()));
        out.insert(out.end(), labels[i].begin(), labels[i].end());
    }
    out.push_back(0);
    return out;
}

bool NameIsBelowOrEqual(std::span<const uint8_t> name, std::span<const uint8_t> ancestor) {
    const int n = NameLabelCount(name), a = NameLabelCount(ancestor);
    if (n < a) return false;
    // Compares whole labels, so "badexample.test." is not below "example.test." although its text
    // ends alike.
    const WireName tail = NameSuffix(name, a);
    return std::equal(tail.begin(), tail.end(), ancestor.begin(), ancestor.end());
}

int CompareCanonicalNames(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    const auto la = NameLabelsOf(a), lb = NameLabelsOf(b);
    size_t i = la.size(), j = lb.size();
    while (i > 0 && j > 0) {
        const auto x = la[--i], y = lb[--j];
        const size_t n = std::min(x.size(), y.size());
        for (size_t k = 0; k < n; ++k) {
            const uint8_t p = Lower(x[k]), q = Lower(y[k]);
            if (p != q) return p < q ? -1 : 1;
        }
        // Equal up to the shorter one's end: the shorter label sorts first.
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    }
    // At least one name has run out of labels here, so equal counts mean both have. Otherwise the
    // one that ran out is an ancestor and sorts first: "example.test." before "a.example.test.".
    if (i == j) return 0;
    return i < j ? -1 : 1;
}

std::string WireNameText(std::span<const uint8_t> name) {
    const auto labels = NameLabelsOf(name);
    if (labels.empty()) return ".";
    std::string out;
    for (const auto label : labels) {
        for (const uint8_t b : label) {
            if (std::isalnum(b) || b == '-' || b == '_' || b == '*') {
                out += static_cast<char>(b);
            } else if (b == '.' || b == '\\') {
                // Without the backslash, a dot inside a label would read as a label separator.
                out += '\\';
                out += static_cast<char>(b);
            } else {
                char text[5];
                text[0] = '\\';
                // Three decimal digits, zeros included: byte 7 becomes "\007".
                text[1] = static_cast<char>('0' + b / 100);
                text[2] = static_cast<char>('0' + b / 10 % 10);
                text[3] = static_cast<char>('0' + b % 10);
                text[4] = 0;
                out += text;
            }
        }
        out += '.';
    }
    return out;
}

bool TextToWireName(std::string_view text, WireName& out) {
    // Empty text is taken as the root too.
    if (text == "." || text.empty()) {
        out.assign(1, 0);
        return true;
    }
    if (!NameEncodable(text)) return false;
    // A wire name has at most 255 bytes.
    uint8_t buffer[256];
    if (!EncodeName(text, buffer)) return false;
    size_t pos = 0;
    while (buffer[pos] != 0) pos += 1 + buffer[pos];
    out.assign(buffer, buffer + pos + 1);
    for (uint8_t& b : out) b = Lower(b);  // length bytes are below 64: never letters
    return true;
}

WireName WildcardOf(std::span<const uint8_t> name) {
    WireName out{1, '*'};
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

bool TypeBitmapHas(std::span<const uint8_t> bitmap, uint16_t type) {
    // The high byte of the type picks the window and the low byte the bit in it. Type 257 is bit 1
    // of window 1.
    const uint8_t window = static_cast<uint8_t>(type >> 8), bit = static_cast<uint8_t>(type & 0xFF);
    size_t pos = 0;
    while (pos + 2 <= bitmap.size()) {
        const uint8_t w = bitmap[pos], length = bitmap[pos + 1];
        // A window's 256 bits fill at most 32 bytes.
        if (length == 0 || length > 32 || pos + 2 + length > bitmap.size()) return false;
        if (w == window) {
            const size_t byte = bit / 8;
            // Bits count from the high end: type 46 is byte 5, mask 0x80 >> 6 = 0x02. A byte
            // beyond `length` means the type is absent.
            return byte < length && (bitmap[pos + 2 + byte] & (0x80 >> (bit % 8))) != 0;
        }
        pos += 2 + length;
    }
    return false;
}

std::vector<uint8_t> Nsec3Hash(std::span<const uint8_t> name, uint8_t algorithm, uint16_t iterations,
                               std::span<const uint8_t> salt) {
    if (algorithm != 1) return {};
    std::vector<uint8_t> input(name.begin(), name.end());
    for (uint8_t& b : input) b = Lower(b);
    input.insert(input.end(), salt.begin(), salt.end());
    std::vector<uint8_t> digest(20);
    if (gnutls_hash_fast(GNUTLS_DIG_SHA1, input.data(), input.size(), digest.data()) < 0) return {};
    // These rounds come on top of the first hash, so 0 iterations hash once and 10 hash eleven
    // times. Each round appends the salt again.
    for (unsigned i = 0; i < iterations; ++i) {
        input.assign(digest.begin(), digest.end());
        input.insert(input.end(), salt.begin(), salt.end());
        if (gnutls_hash_fast(GNUTLS_DIG_SHA1, input.data(), input.size(), digest.data()) < 0) return {};
    }
    return digest;
}

bool DecodeBase32Hex(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'v') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'V') v = c - 'A' + 10;
        else return false;
        // At most 7 bits wait from before, so the buffer never holds more than 12.
        buffer = buffer << 5 | static_cast<uint32_t>(v);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            // Takes the oldest 8 bits: "91" is 01001 00001, which gives 0x48 and leaves 2 bits
            // waiting.
            out.push_back(static_cast<uint8_t>(buffer >> bits));
            buffer &= (1u << bits) - 1;
        }
    }
    // Bits left over that don't fill a byte are dropped, whatever their value. The 32 characters
    // of a SHA-1 hash make exactly 20 bytes.
    return true;
}

}  // namespace vexor
