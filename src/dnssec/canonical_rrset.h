#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "wire/message.h"

namespace vexor {

// One record of an RRset with every name uncompressed: what a signature covers, whichever
// message it came in.
struct RrsetRecord {
    std::vector<uint8_t> owner;  // wire form, to its root's zero
    uint16_t type = 0;
    uint16_t klass = 0;
    uint32_t ttl = 0;
    std::vector<uint8_t> rdata;
};

// Copies a record of a parsed message with its compression pointers followed. The owner, and the
// names of the types whose names the canonical form lowers, come in lower case (the form they are
// signed in); the names of the other types are never compressed and are copied as received.
// False when a name cannot be read.
bool ReadRrsetRecord(const Message& message, const ResourceRecord& record, RrsetRecord& out);

// The record data of a type in canonical form (RFC 4034 §6.2 as amended by RFC 6840 §5.1): the
// names of the types that list them lower-cased, everything else as it is. Data that does not
// split as the type's layout gives is taken as it is. False when a name in it is compressed.
bool CanonicalRecordData(uint16_t type, std::span<const uint8_t> rdata, std::vector<uint8_t>& out);

// The fields of an RRSIG record's data (RFC 4034 §3.1).
struct RrsigFields {
    uint16_t typeCovered = 0;
    uint8_t algorithm = 0;
    uint8_t labels = 0;
    uint32_t originalTtl = 0;
    uint32_t expiration = 0;
    uint32_t inception = 0;
    uint16_t keyTag = 0;
    std::vector<uint8_t> signer;     // wire form, as received
    std::vector<uint8_t> signature;
};

// Splits an RRSIG's data. False when it is short, or its signer's name is compressed, runs past
// the data or is longer than 255 bytes.
bool ParseRrsig(std::span<const uint8_t> rdata, RrsigFields& out);

// The number of labels of a wire name, the root and a leading "*" label not counted (as the RRSIG
// labels field counts them); -1 when the name is not well formed.
int CountSignedLabels(std::span<const uint8_t> name);

// The data an RRSIG's signature is made over (RFC 4034 §3.1.8.1): the RRSIG's data without the
// signature and with the signer's name in canonical form, then each record of the RRset in
// canonical form (§6.2) with the RRSIG's original TTL, in canonical order (§6.3), duplicates
// dropped. An owner with more labels than the RRSIG's labels field is the expansion of a
// wildcard, and is signed as "*." and its rightmost `labels` labels. False when the records are
// not one RRset of the covered type, the set is empty, an owner has fewer labels than the field,
// or a name cannot be read.
bool RrsigSignedData(const RrsigFields& rrsig, std::span<const RrsetRecord> rrset, std::vector<uint8_t>& out);

}  // namespace vexor
