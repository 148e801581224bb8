#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dnssec/canonical_rrset.h"
#include "dnssec/dnssec_names.h"
#include "wire/message.h"

namespace vexor {

// A record of a reply with its names uncompressed, and where it came.
struct ReplyRecord {
    RrsetRecord record;
    MessageSection section = MessageSection::Answer;
};

// A reply as validation reads it: its response code and its records, owned (the received bytes
// may go).
struct ValidationReply {
    unsigned rcode = 0;
    std::vector<ReplyRecord> records;  // the OPT record left out
};

// Reads a parsed message's records into a reply; false when a record cannot be read.
bool ReadValidationReply(const Message& message, ValidationReply& out);

// How validation gets the records it needs: one question (a name in lower-case wire form and a
// type, class IN) at a time, with DNSSEC records (DO) and without the server's own checks (CD).
class RecordFetcher {
public:
    virtual ~RecordFetcher() = default;
    // True with the reply; false with why none came (a time-out, an abort, an error).
    virtual bool Fetch(const WireName& name, uint16_t type, ValidationReply& reply, std::string& problem) = 0;
    // Whether validation should stop at once (an abort).
    virtual bool Stopped() { return false; }
};

}  // namespace vexor
