#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

// The verdict on an answer's DNSSEC.
enum class DnssecStatus : uint8_t {
    Secure,         // a chain of signatures and DS records leads from the trust anchor to the answer
    Insecure,       // the chain ends at a zone proven to have no DS (or only DS of algorithms not checked)
    Bogus,          // something that should hold does not: `reason` says what
    Indeterminate,  // the records needed could not be fetched
};

// "secure", "insecure", "bogus", "indeterminate": the JSON form.
std::string_view DnssecStatusName(DnssecStatus status);
// "Secure", "Insecure", "Bogus", "Indeterminate": the report's form.
std::string_view DnssecStatusTitle(DnssecStatus status);

// How one link of the chain stands: what the picture colours it.
enum class LinkStatus : uint8_t {
    Secure,    // checked and holds (green)
    Bogus,     // checked and fails (red, with its reason)
    Insecure,  // not part of a secure chain, or not checked (grey)
};

// A DS record of the parent for a zone, or a trust anchor given as DS.
struct ChainDs {
    uint16_t keyTag = 0;
    uint8_t algorithm = 0;
    uint8_t digestType = 0;
    bool anchor = false;    // from the trust anchor, not fetched from the parent
    std::string text;       // the record in presentation form, for tool tips and JSON
    LinkStatus status = LinkStatus::Insecure;  // whether it matches a key of the zone
    std::string reason;     // why it is bogus or insecure; empty when secure
};

// A DNSKEY of a zone.
struct ChainKey {
    uint16_t flags = 0;     // 257: a key-signing key (SEP bit), 256: a zone-signing key
    uint8_t algorithm = 0;
    uint16_t keyTag = 0;
    bool anchor = false;    // the trust anchor itself, given as DNSKEY
    std::string text;       // the record in presentation form
};

// A signature made by a key of the zone over an RRset: the zone's DNSKEY set, the answer, or a
// record of a denial (NSEC, NSEC3, the DS's absence).
struct ChainSignature {
    std::string signedSet;  // owner and type of the RRset it covers, e.g. "www.example.test. A"
    uint16_t keyTag = 0;    // the key (of this zone) that made it
    uint8_t algorithm = 0;
    std::string text;       // the RRSIG record in presentation form
    LinkStatus status = LinkStatus::Insecure;
    std::string reason;     // e.g. "expired 2026-01-01T00:00:00Z"; empty when secure
};

// One zone of the chain, from the anchor's zone down to the zone that holds the answer.
struct ChainZone {
    std::string zone;       // with its final dot, e.g. "example.test."
    LinkStatus status = LinkStatus::Insecure;
    std::string reason;
    std::vector<ChainDs> ds;       // the parent's DS for this zone (or the anchor, for the first)
    std::vector<ChainKey> keys;    // the zone's DNSKEY set
    std::vector<ChainSignature> signatures;  // made by the zone's keys
};

// The result of validating one answer: the verdict and the chain that led to it.
struct ChainOfTrust {
    std::string question;   // owner and type asked, e.g. "www.example.test. A"
    DnssecStatus status = DnssecStatus::Indeterminate;
    std::string reason;     // Insecure: "no DS for unsigned.test."; Bogus: why; else empty
    std::vector<ChainZone> zones;  // from the anchor down
};

}  // namespace vexor
