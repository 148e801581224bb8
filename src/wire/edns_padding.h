#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexor {

// The EDNS Padding option (RFC 7830).
inline constexpr uint16_t kEdnsPaddingOption = 12;
// What RFC 8467 recommends a client pads its queries to: a multiple of 128 bytes.
inline constexpr size_t kQueryPaddingBlock = 128;

// Appends an OPT pseudo-record (owner root, EDNS version 0, the DO flag from `dnssecOk`) that
// carries the Padding option, of zero bytes just long enough to make the whole message a
// multiple of `block` bytes, and counts it in ARCOUNT. For a message with no OPT record yet: an
// encrypted query is padded so that its length tells an onlooker little about the name.
// False (message unchanged) when the message has no whole header, its additional count is full,
// `block` is 0, or the padded message would be longer than 65535 bytes.
bool AppendPaddedOptRecord(std::vector<uint8_t>& message, uint16_t payloadSize, bool dnssecOk,
                           size_t block = kQueryPaddingBlock);

}  // namespace vexor
