/*
 * Copies a name label by label, length bytes included, following compression pointers until the
 * root's zero byte ends it.
 */
#include "wire/canonical_name.h"

namespace vexor {

namespace {

uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c; }

}  // namespace

bool ReadCanonicalName(const uint8_t* data, size_t size, size_t pos, std::vector<uint8_t>& out, size_t& end) {
    out.clear();
    bool jumped = false;
    // Only pointers count as hops, so a loop of them fails at the 128th; labels are bounded by the
    // 255-byte check.
    for (int hops = 0; hops < 128;) {
        if (pos >= size) return false;
        const uint8_t b = data[pos];
        if (b == 0) {
            out.push_back(0);
            if (!jumped) end = pos + 1;
            return out.size() <= 255;
        }
        if (b >= 0xC0) {
            if (pos + 1 >= size) return false;
            // The first pointer fixes `end` just past its two bytes; later ones leave it alone.
            if (!jumped) end = pos + 2;
            jumped = true;
            pos = static_cast<size_t>(b & 0x3F) << 8 | data[pos + 1];
            ++hops;
            continue;
        }
        if (b >= 64 || pos + 1 + b > size) return false;
        out.push_back(b);
        for (size_t i = 0; i < b; ++i) out.push_back(Lower(data[pos + 1 + i]));
        if (out.size() > 255) return false;
        pos += 1 + b;
    }
    return false;
}

}  // namespace vexor
