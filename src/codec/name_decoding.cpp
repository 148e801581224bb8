#include "codec/name_decoding.h"

namespace vexor {

size_t DecodeName(WireReader& message, size_t position, char16_t* out, size_t capacity, size_t* chars) {
    if (chars != nullptr) *chars = 0;
    if (capacity > 0) out[0] = 0;
    size_t cursor = position;
    if (message.U8(cursor) == 0) return 1;

    const uint8_t* const data = message.Data();
    size_t written = 0;
    unsigned due = 0;  // label characters still to come
    bool jumped = false;
    unsigned hops = 0;
    size_t count = 0;
    bool stop = false;
    auto put = [&](char16_t c) {
        if (written == capacity) {  // the final dot may still fill the last place
            message.Fail();
            stop = true;
            return;
        }
        out[written++] = c;
    };

    do {
        const uint8_t b = message.U8(cursor);
        if (b >= 0xC0) {
            if (!message.Has(cursor, 2)) {  // half a pointer
                message.Fail();
                break;
            }
            if (!jumped) {
                count += 2;
                jumped = true;
            }
            if (++hops > kMaxPointerHops) {
                message.Fail();
                break;
            }
            // A target beyond the received bytes reads as zero and ends the name.
            cursor = static_cast<size_t>(b & 0x3F) << 8 | data[cursor + 1];
            continue;
        }
        ++cursor;
        if (!jumped) ++count;
        if (due > 0) {
            put(static_cast<char16_t>(b));
            if (--due == 0) put(u'.');
        } else if (b <= 63) {
            due = b;
            // Copy the label's plain characters in one go when they are all there and fit;
            // a zero byte or a pointer among them is left to the byte-wise rules.
            if (message.Has(cursor, due) && capacity - written > due) {
                size_t i = 0;
                for (; i < due; ++i) {
                    const uint8_t c = data[cursor + i];
                    if (c == 0 || c >= 0xC0) break;
                    out[written + i] = c;
                }
                written += i;
                cursor += i;
                if (!jumped) count += i;
                due -= static_cast<unsigned>(i);
                if (due == 0) put(u'.');
            }
        }
        // bytes 64 to 191 where a length is due are skipped
    } while (!stop && message.U8(cursor) != 0);

    if (written > 0) --written;  // the dot after the last label
    if (capacity > 0) out[written] = 0;
    if (chars != nullptr) *chars = written;
    if (!jumped) ++count;
    return count;
}

size_t DecodeName(const uint8_t* message, size_t length, size_t position, char16_t* out, size_t capacity,
                  bool* malformed) {
    WireReader reader(message, length);
    const size_t count = DecodeName(reader, position, out, capacity);
    if (malformed != nullptr) *malformed = reader.Failed();
    return count;
}

size_t DecodeCharString(WireReader& message, size_t position, char16_t* out, size_t capacity) {
    const uint8_t n = message.U8(position);
    size_t take = n;
    if (!message.Has(position + 1, n)) {
        message.Fail();
        take = position + 1 < message.Size() ? message.Size() - position - 1 : 0;
    }
    if (capacity == 0) return size_t{n} + 1;
    if (take > capacity - 1) take = capacity - 1;
    for (size_t i = 0; i < take; ++i) out[i] = WidenSigned(message.Data()[position + 1 + i]);
    out[take] = 0;
    return size_t{n} + 1;
}

}  // namespace vexor
