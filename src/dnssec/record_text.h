#pragma once
#include <string>

#include "dnssec/canonical_rrset.h"

namespace vexor {

// A record in zone-file form ("owner. TTL IN TYPE data"), as vexor-query --zone writes it; text
// from a reply comes escaped.
std::string RecordText(const RrsetRecord& record);

// "www.example.test. A": an RRset's owner and type, as the chain and the verdicts name one.
std::string RrsetName(std::span<const uint8_t> owner, uint16_t type);

// "2026-01-01T00:00:00Z" for seconds since the epoch.
std::string UtcTimeText(int64_t seconds);

}  // namespace vexor
