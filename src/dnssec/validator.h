#pragma once
#include <cstdint>

#include "dnssec/chain_of_trust.h"
#include "dnssec/record_fetcher.h"
#include "dnssec/trust_anchor.h"

namespace vexor {

// Validates the reply to (qname, qtype) from the trust anchor down: each zone's DNSKEY set is
// entered through its parent's DS (or the anchor) and signed by the key that DS names; the DS of
// each child zone is signed by its parent, or its absence proven (NSEC, NSEC3, opt-out) and the
// chain ends there (Insecure); the answer's RRsets, or the denial of a negative reply, are signed
// by the zone that holds them; a wildcard answer comes with the proof that the exact name does not
// exist. Signatures are checked at `now` (seconds since the epoch). The records come from
// `fetcher`, one question at a time; a fetch that fails makes the verdict Indeterminate.
ChainOfTrust ValidateReply(RecordFetcher& fetcher, const TrustAnchor& anchor, const WireName& qname, uint16_t qtype,
                           const ValidationReply& reply, int64_t now);

}  // namespace vexor
