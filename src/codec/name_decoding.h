#pragma once
#include <cstddef>
#include <cstdint>

#include "codec/wire_reader.h"

namespace vexor {

// Buffer size for one decoded name: 255 characters and the terminator.
constexpr size_t kNameChars = 256;
// Pointer hops followed within one name; no legal name needs more (at most 127 labels).
constexpr unsigned kMaxPointerHops = 128;

// Decodes the (possibly compressed) name at `position` into `out` as dotted text, no final
// dot, zero-terminated, at most capacity - 1 characters. Label bytes become U+0000..U+00FF.
// Returns the bytes the name occupies at `position` (always at least 1). A name that runs past
// the received bytes, points beyond them, loops, or builds more than capacity - 1 characters
// stops there (the text keeps what was decoded) and fails the reader.
// `chars`, when given, receives the length of the text.
size_t DecodeName(WireReader& message, size_t position, char16_t* out, size_t capacity, size_t* chars = nullptr);
size_t DecodeName(const uint8_t* message, size_t length, size_t position, char16_t* out, size_t capacity,
                  bool* malformed = nullptr);

// Decodes the character-string at `position`: each byte widened with its sign (0xA9 gives
// U+FFA9), at most capacity - 1 characters, zero-terminated. Returns its length byte + 1.
// A string that runs past the received bytes keeps the bytes that were there and fails the reader.
size_t DecodeCharString(WireReader& message, size_t position, char16_t* out, size_t capacity);

// The character a character-string byte becomes.
constexpr char16_t WidenSigned(uint8_t byte) {
    return static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(byte)));
}

}  // namespace vexor
