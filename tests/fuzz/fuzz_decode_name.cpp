// libFuzzer target for the two decoders. Input: position (2 bytes, big-endian), output capacity
// (1 byte; 0 means the usual 256), then the message. The output buffer is allocated at exactly
// the capacity, so a write past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "wire/name_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t position = static_cast<size_t>(data[0]) << 8 | data[1];
    const size_t capacity = data[2] == 0 ? vexor::kNameChars : data[2];
    const uint8_t* message = data + 3;
    const size_t length = size - 3;
    const auto out = std::make_unique<char16_t[]>(capacity);

    vexor::WireReader reader(message, length);
    const size_t count = vexor::DecodeName(reader, position, out.get(), capacity);
    if (count == 0) std::abort();
    size_t chars = 0;
    while (out[chars] != 0) ++chars;  // a terminator within the capacity
    if (chars >= capacity) std::abort();
    // A complete name read without failure lies within the message.
    if (!reader.Failed() && position + count > length) std::abort();
    // Checked without its text, the name fails where it did, and takes as many bytes.
    vexor::WireReader checker(message, length);
    const size_t skipped = vexor::SkipName(checker, position);
    if (checker.Failed() != reader.Failed() && capacity >= vexor::kNameChars) std::abort();
    if (!checker.Failed() && !reader.Failed() && skipped != count) std::abort();

    vexor::WireReader strings(message, length);
    const size_t used = vexor::DecodeCharString(strings, position, out.get(), capacity);
    if (used == 0 || used > 256) std::abort();
    return 0;
}
