#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace vexor {

// Where a reply came from and how, for its JSON document.
struct ReplySource {
    std::string server;     // the address as text
    uint16_t port = 53;
    std::string transport;  // "udp" or "tcp"
    uint32_t milliseconds = 0;
};

// One reply as one line of JSON (no line feed), with the member names of RFC 8427: the header
// fields, the question and the three sections (each record with its fields, RDATAHEX and the
// report's data text as "rdata" + type name), the whole message in hex, then the source.
// A reply that cannot be read to its end keeps what could be read and says at which byte
// ("malformedAt"). Every byte of received text comes out as valid, escaped JSON text.
std::string ReplyAsJson(std::span<const uint8_t> message, const ReplySource& source);

}  // namespace vexor
