#include "wire/name_decoding.h"

#include "text/utf8_text.h"
#include "wire/presentation_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexor {

namespace {

#if defined(__SSE2__)
// Widens bytes[0, 16) to out[0, 16) and returns a mask of those that stand for themselves in a
// label (printable ASCII but the backslash, '<' and the dot).
// (Copies them to out[0, 16) in UTF-8.)
template <typename C>
int PlainLabelBytes16(const uint8_t* bytes, C* out) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    if constexpr (sizeof(C) == 1) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    } else {
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
    }
    // Signed compares: bytes from 0x80 up are negative, so below 0x20.
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
    return _mm_movemask_epi8(_mm_andnot_si128(special, printable));
}
#endif

}  // namespace

template <typename C>
size_t DecodeName(WireReader& message, size_t position, C* out, size_t capacity, size_t* chars, bool* aLabel,
                  unsigned* hopsTaken) {
    const size_t room = capacity > 0 ? capacity - 1 : 0;  // the terminator's place is kept
    const uint8_t* const data = message.Data();
    const size_t size = message.Size();
    size_t cursor = position;
    size_t written = 0;
    size_t wire = 1;  // the root's zero byte
    size_t count = 0;
    bool jumped = false;
    bool prefixed = false;
    unsigned hops = 0;
    // The bytes the name takes at `position` run to `end` until the first pointer.
    auto reached = [&](size_t end) {
        if (!jumped) count = (end < size ? end : size) - position;
    };

    while (true) {
        if (cursor >= size) {
            message.Fail();
            break;
        }
        const uint8_t b = data[cursor];
        if (b == 0) {
            reached(cursor + 1);
            break;
        }
        if (b >= 0xC0) {
            if (!message.Has(cursor, 2)) {  // half a pointer
                reached(size);
                message.Fail();
                break;
            }
            reached(cursor + 2);
            jumped = true;
            const size_t target = static_cast<size_t>(b & 0x3F) << 8 | data[cursor + 1];
            if (++hops > kMaxPointerHops || target < kLowestPointerTarget) {
                message.Fail();
                break;
            }
            cursor = target;  // beyond the received bytes: fails at the next read
            continue;
        }
        if (b >= 64) {  // no label length: skipped
            ++cursor;
            reached(cursor);
            continue;
        }
        wire += 1 + b;
        const size_t label = cursor + 1;
        const bool whole = message.Has(label, b);
        const size_t have = whole ? b : size - label;
        if (wire > kMaxNameWireBytes || (written > 0 && written == room)) {
            message.Fail();
            break;
        }
        if (written > 0) out[written++] = '.';
        if (whole && b > 4 && (data[label] | 0x20) == 'x' && (data[label + 1] | 0x20) == 'n' &&
            data[label + 2] == '-' && data[label + 3] == '-')
            prefixed = true;
        // A label of plain bytes (nearly every label) is copied here; the rest go through the
        // presentation writer.
        if (whole && room - written >= b) {
            size_t k = 0;
#if defined(__SSE2__)
            // Sixteen bytes a step while they lie within the message and the room: the step may
            // look past the label, never past what was received, and what it writes past the
            // label is written over next.
            while (k < b && label + k + 16 <= size && room - written - k >= 16) {
                const int plain = PlainLabelBytes16(data + label + k, out + written + k);
                const unsigned wanted = b - k >= 16 ? 0xFFFFu : (1u << (b - k)) - 1;
                if ((static_cast<unsigned>(plain) & wanted) != wanted) break;
                k += b - k >= 16 ? 16 : b - k;
            }
#endif
            while (k < b && kPlainBytes.label[data[label + k]]) {
                out[written + k] = static_cast<C>(data[label + k]);
                ++k;
            }
            if (k == b) {
                written += b;
                cursor = label + b;
                reached(cursor);
                continue;
            }
        }
        bool complete = false;
        written += WritePresentationText(data + label, have, PresentationKind::Label, out + written, room - written,
                                         &complete);
        if (!whole || !complete) {
            reached(size);
            message.Fail();
            break;
        }
        cursor = label + b;
        reached(cursor);
    }

    if (count == 0) count = 1;
    if (capacity > 0) out[written] = 0;
    if (chars != nullptr) *chars = written;
    if (aLabel != nullptr) *aLabel = prefixed;
    if (hopsTaken != nullptr) *hopsTaken = hops;
    return count;
}
template size_t DecodeName(WireReader&, size_t, char16_t*, size_t, size_t*, bool*, unsigned*);
template size_t DecodeName(WireReader&, size_t, char*, size_t, size_t*, bool*, unsigned*);

size_t DecodeName(const uint8_t* message, size_t length, size_t position, char16_t* out, size_t capacity,
                  bool* malformed) {
    WireReader reader(message, length);
    const size_t count = DecodeName(reader, position, out, capacity);
    if (malformed != nullptr) *malformed = reader.Failed();
    return count;
}

size_t NameExtent(const uint8_t* data, size_t size, size_t position, bool* plainLengths, unsigned* hopsTaken) {
    size_t cursor = position;
    size_t wire = 1;  // the root's zero byte
    size_t count = 0;
    bool plain = true;
    unsigned hops = 0;
    // Each step reads a length byte: the loop ends without one when the name runs past the end.
    while (cursor < size) {
        const unsigned b = data[cursor];
        if (b < 64) {
            if (b == 0) {
                if (plainLengths != nullptr) *plainLengths = plain;
                if (hopsTaken != nullptr) *hopsTaken = hops;
                return hops == 0 ? cursor + 1 - position : count;
            }
            // A label whose content is not all there leaves the cursor at or past the end.
            wire += 1 + b;
            cursor += 1 + b;
            if (wire > kMaxNameWireBytes) break;
            continue;
        }
        if (b >= 0xC0) {
            if (cursor + 1 >= size) break;  // half a pointer
            if (hops == 0) count = cursor + 2 - position;
            const size_t target = static_cast<size_t>(b & 0x3F) << 8 | data[cursor + 1];
            if (++hops > kMaxPointerHops || target < kLowestPointerTarget) break;
            cursor = target;
            continue;
        }
        if (hops == 0) plain = false;  // no label length: skipped
        ++cursor;
    }
    return 0;
}

size_t SkipName(WireReader& message, size_t position, bool* plainLengths, unsigned* hopsTaken) {
    const size_t count = NameExtent(message.Data(), message.Size(), position, plainLengths, hopsTaken);
    if (count != 0) return count;
    message.Fail();
    return 1;
}

namespace {

// The bytes of the character-string at `position` that were received; fails the reader when
// the string runs past them.
size_t StringBytes(WireReader& message, size_t position, size_t& length) {
    length = message.U8(position);
    if (!message.Has(position + 1, length)) {
        message.Fail();
        return position + 1 < message.Size() ? message.Size() - position - 1 : 0;
    }
    return length;
}

}  // namespace

size_t DecodeCharString(WireReader& message, size_t position, char16_t* out, size_t capacity) {
    size_t length = 0;
    const size_t take = StringBytes(message, position, length);
    if (capacity == 0) return length + 1;
    const size_t written = take > 0 ? WritePresentationText(message.Data() + position + 1, take,
                                                            PresentationKind::CharString, out, capacity - 1)
                                    : 0;
    out[written] = 0;
    return length + 1;
}

template <typename S>
size_t AppendCharString(WireReader& message, size_t position, S& out) {
    size_t length = 0;
    const size_t take = StringBytes(message, position, length);
    if (take > 0) AppendPresentationText(out, message.Data() + position + 1, take, PresentationKind::CharString);
    return length + 1;
}
template size_t AppendCharString(WireReader&, size_t, std::u16string&);
template size_t AppendCharString(WireReader&, size_t, Utf8Text&);

}  // namespace vexor
