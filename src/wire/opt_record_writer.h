#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexor {

// The UDP payload size offered by default: fits the smallest common path MTU without fragments.
inline constexpr uint16_t kDefaultEdnsPayload = 1232;
// The smallest payload size an OPT record may offer; below it a server takes 512.
inline constexpr uint16_t kMinEdnsPayload = 512;

// Appends an OPT pseudo-record (owner root, EDNS version 0, no options) to the additional
// section of a built query and counts it in ARCOUNT. `dnssecOk` sets the DO flag, asking for
// DNSSEC records. False (message unchanged) when the message has no whole header, its
// additional count is full or it would pass 65,535 bytes.
bool AppendOptRecord(std::vector<uint8_t>& message, uint16_t payloadSize, bool dnssecOk);

}  // namespace vexor
