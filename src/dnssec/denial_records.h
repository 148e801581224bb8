#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "dnssec/canonical_rrset.h"
#include "dnssec/dnssec_names.h"
#include "dnssec/record_fetcher.h"

namespace vexor {

// An NSEC record (RFC 4034 §4) of a reply, split: it covers the names after its owner and before
// its next name, and lists the types its owner has.
struct NsecRecord {
    const RrsetRecord* record = nullptr;  // in the reply it was read from
    WireName next;                        // lower case
    std::span<const uint8_t> bitmap;
};

// An NSEC3 record (RFC 5155 §3) of a reply, split, with its owner's hash decoded.
struct Nsec3Record {
    const RrsetRecord* record = nullptr;
    std::vector<uint8_t> hash;
    uint8_t algorithm = 0, flags = 0;
    uint16_t iterations = 0;
    std::vector<uint8_t> salt, next;
    std::span<const uint8_t> bitmap;
    bool OptOut() const { return (flags & 1) != 0; }
};

// The NSEC and NSEC3 records of a reply's authority section that belong to `zone` (an NSEC3's
// owner is one hash label right below it). Records whose data cannot be split are left out. The
// records point into `reply`, which must outlive them.
void ReadDenialRecords(const WireName& zone, const ValidationReply& reply, std::vector<NsecRecord>& nsecs,
                       std::vector<Nsec3Record>& nsec3s);

// The NSEC owned by `name`, or the one that covers it (the last of a zone covers up to its apex).
const NsecRecord* NsecAt(const std::vector<NsecRecord>& nsecs, std::span<const uint8_t> name);
const NsecRecord* NsecCovering(const std::vector<NsecRecord>& nsecs, std::span<const uint8_t> name);

// The NSEC3 whose owner is the hash of `name` under its own parameters, or whose span covers that
// hash (the last of the chain wraps to the first).
const Nsec3Record* Nsec3Matching(const std::vector<Nsec3Record>& nsec3s, std::span<const uint8_t> name);
const Nsec3Record* Nsec3Covering(const std::vector<Nsec3Record>& nsec3s, std::span<const uint8_t> name);

}  // namespace vexor
