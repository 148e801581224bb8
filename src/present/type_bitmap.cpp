/*
 * Lists the record types whose bits are set in a bitmap, as names with a blank before each.
 * AppendTypeBitmap handles the windowed form and AppendNxtBitmap the single plain one; both leave
 * the bits themselves to AppendBits. Each checks its lengths before the first append, so a refusal
 * needs no undoing.
 */
#include "present/type_bitmap.h"

#include "wire/type_names.h"
#include "text/text_tail.h"

namespace vexor {

namespace {

template <typename S>
void AppendBits(S& out, unsigned base, const uint8_t* bits, size_t count) {
    // Set bits are counted first so that room for a blank and the longest name per type is made in
    // one step.
    size_t types = 0;
    for (size_t i = 0; i < count; ++i) types += static_cast<size_t>(__builtin_popcount(bits[i]));
    TextTail text(out, types * (1 + kMaxCodeNameChars));
    for (size_t i = 0; i < count; ++i) {
        if (bits[i] == 0) continue;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((bits[i] & (0x80u >> bit)) == 0) continue;
            text.Put(static_cast<typename S::value_type>(' '));
            // Bits count from the high end of each byte: in window 1 (base 256), a first byte of
            // 0x40 has bit 1 set and gives type 257.
            text.At() = WriteZoneTypeName(text.At(), static_cast<uint16_t>(base + i * 8 + bit));
        }
    }
}

}  // namespace

template <typename S>
bool AppendTypeBitmap(S& out, const uint8_t* bytes, size_t count) {
    // The first pass only validates. The second relies on it and steps through the blocks without
    // checks.
    for (size_t pos = 0; pos < count;) {
        if (count - pos < 2) return false;
        const uint8_t length = bytes[pos + 1];
        if (length == 0 || length > 32 || count - pos - 2 < length) return false;
        pos += 2 + length;
    }
    for (size_t pos = 0; pos < count; pos += 2 + bytes[pos + 1])
        AppendBits(out, static_cast<unsigned>(bytes[pos]) << 8, bytes + pos + 2, bytes[pos + 1]);
    return true;
}

template <typename S>
bool AppendNxtBitmap(S& out, const uint8_t* bytes, size_t count) {
    if (count > 16) return false;  // types above 127 have no place in this form
    AppendBits(out, 0, bytes, count);
    return true;
}

template bool AppendTypeBitmap(std::u16string&, const uint8_t*, size_t);
template bool AppendTypeBitmap(Utf8Text&, const uint8_t*, size_t);
template bool AppendNxtBitmap(std::u16string&, const uint8_t*, size_t);
template bool AppendNxtBitmap(Utf8Text&, const uint8_t*, size_t);

}  // namespace vexor
