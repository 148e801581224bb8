#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "wire/wire_reader.h"

namespace vexor {

// Buffer size for one decoded name or character-string: the presentation text of the longest
// one (255 bytes, each at most \DDD) and the terminator.
constexpr size_t kNameChars = 1024;
// Pointer hops followed within one name; no legal name needs more (at most 127 labels).
constexpr unsigned kMaxPointerHops = 128;
// A name's wire form (labels, length bytes and the root's zero) is at most this long.
constexpr size_t kMaxNameWireBytes = 255;
// Compression pointers point at names, never into the 12-byte message header.
constexpr size_t kLowestPointerTarget = 12;

// Decodes the (possibly compressed) name at `position` into `out` as dotted presentation text
// (see presentation_text.h), no final dot, zero-terminated, at most capacity - 1 characters.
// Where a length byte is due, 0 ends the name, 0xC0 and above is a pointer, 64..191 is skipped;
// every byte of a label is its content. Returns the bytes the name occupies at `position`
// (always at least 1). A name that runs past the received bytes, points beyond them or into the
// header, loops, is longer than 255 bytes in wire form, or does not fit in capacity - 1
// characters stops there (the text keeps the labels decoded so far) and fails the reader.
// `chars`, when given, receives the length of the text; `aLabel`, whether a label of the name
// begins with "xn--" (any case): only such a name can have a Unicode form; `hops`, the pointers
// it followed.
// (C is char16_t, or char for UTF-8: a valid UTF-8 sequence is then kept as it came.)
template <typename C>
size_t DecodeName(WireReader& message, size_t position, C* out, size_t capacity, size_t* chars = nullptr,
                  bool* aLabel = nullptr, unsigned* hops = nullptr);
size_t DecodeName(const uint8_t* message, size_t length, size_t position, char16_t* out, size_t capacity,
                  bool* malformed = nullptr);

// Checks the name at `position` as DecodeName reads it, without its text, for readers that only
// need to know that a name reads whole and where it ends: fails the reader exactly where
// DecodeName would, and otherwise returns the bytes the name occupies at `position` as it does.
// `plainLengths`, when given, says whether every length byte where the name is written (up to its
// end or its first pointer) is a label length, the root's zero or a pointer: none is 64 to 191;
// `hops`, the pointers it followed.
size_t SkipName(WireReader& message, size_t position, bool* plainLengths = nullptr, unsigned* hops = nullptr);
// The same over data[0, size) without a reader: 0 when the name does not read whole (the
// out-parameters are then left as they were).
size_t NameExtent(const uint8_t* data, size_t size, size_t position, bool* plainLengths = nullptr,
                  unsigned* hops = nullptr);

// Decodes the character-string at `position` as presentation text, at most capacity - 1
// characters (a longer text is cut, never inside one byte's escape), zero-terminated. Returns
// its length byte + 1. A string that runs past the received bytes keeps the bytes that were
// there and fails the reader.
size_t DecodeCharString(WireReader& message, size_t position, char16_t* out, size_t capacity);
// The same text appended to `out` (std::u16string or Utf8Text), uncut.
template <typename S>
size_t AppendCharString(WireReader& message, size_t position, S& out);

}  // namespace vexor
