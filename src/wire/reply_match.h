#pragma once
#include <cstdint>
#include <span>

namespace vexor {

// Whether a received datagram answers the query we sent: the same ID, the QR bit set, and a
// question section that repeats ours (each question it holds, in order: the same name without
// regard to ASCII case, type and class; no more questions than we asked). An empty question
// section is accepted: servers answer a query they cannot read that way (Format Error).
// Anything else is a stray or forged datagram and is dropped by the transports.
bool ReplyAnswersQuery(std::span<const uint8_t> query, std::span<const uint8_t> reply);

}  // namespace vexor
