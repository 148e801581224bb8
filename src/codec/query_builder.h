#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vexor {

// Builds one query message with one question per type code, all for `name` (UTF-16; sent as
// UTF-8). The first question holds the encoded name, later ones point back at it.
// No message (nullopt) when `types` is empty or the name does not fit the 256-byte name buffer.
std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion);
// The same with a given message ID (the form above takes the low 16 bits of a millisecond clock).
std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion, uint16_t id);

}  // namespace vexor
