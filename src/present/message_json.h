#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wire/message.h"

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
// The additional section's OPT pseudo-record is not listed as a record (RFC 8427 names no EDNS
// members; these are those of the EDNS JSON form proposed as its update): it becomes "EDNS0",
// {"FLAGS": ["DO"], "RCODE": "NOERROR", "UDPSIZE": 1232, then its options: "NSIDHEX" and "NSID",
// "EDE": {"INFO-CODE", "Purpose", "EXTRA-TEXT"}, "OPT<code>": hex}, or, for a version other than
// 0 or data it cannot stand for, "EDNS": {"NAME", "TTL", "CLASS", "TYPE", "RDATAHEX", "VERSION"}.
// A reply that cannot be read to its end keeps what could be read and says at which byte
// ("malformedAt"): where the message stopped, or where a record begins whose data holds a read
// beyond the received bytes. Every byte of received text comes out as valid, escaped JSON text.
std::string ReplyAsJson(const Message& message, const ReplySource& source);
// The same for the received bytes, read into a message of its own.
std::string ReplyAsJson(std::span<const uint8_t> message, const ReplySource& source);

// A question as the documents above write one: {"NAME", "TYPE", "TYPEname", "CLASS", "CLASSname"}.
std::string QuestionAsJson(std::string_view name, uint16_t type, uint16_t klass);

}  // namespace vexor
