#pragma once
#include <string>

#include "dnssec/chain_of_trust.h"

namespace vexor {

// A verdict as the "dnssec" member of a reply's JSON document: {"status", "reason", "chain":
// [{"zone", "status", "reason", "ds": [...], "dnskey": [...], "rrsig": [...]}]}, the records as
// their presentation text.
std::string ValidationAsJson(const ChainOfTrust& chain);

// `document` (one JSON object) with the verdict added as its "dnssec" member.
std::string WithValidation(std::string document, const ChainOfTrust& chain);

}  // namespace vexor
