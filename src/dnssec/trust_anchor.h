#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dnssec/dnssec_names.h"

namespace vexor {

// Where Debian keeps the root zone's key (dns-root-data).
inline constexpr const char* kDefaultTrustAnchorPath = "/usr/share/dns/root.key";
// A trust anchor file larger than this is not one.
inline constexpr size_t kMaxTrustAnchorBytes = 64 * 1024;

// The keys validation starts from: DS or DNSKEY records of one zone, in their record data.
struct TrustAnchor {
    WireName zone;
    std::vector<std::vector<uint8_t>> ds;
    std::vector<std::vector<uint8_t>> dnskeys;
    std::string problem;  // non-empty: the text holds no usable anchor, and why

    bool Usable() const { return problem.empty(); }
};

// Reads DS and DNSKEY records in zone-file form ("owner [TTL] [class] DS|DNSKEY data", comments
// after ';', data split over lines in parentheses). Every record must be of one zone; other types
// are skipped. The text is data: nothing in it is opened or run.
TrustAnchor ParseTrustAnchor(std::string_view text);

// Reads the file at `path` (at most kMaxTrustAnchorBytes) and parses it.
TrustAnchor ReadTrustAnchorFile(const std::string& path);

}  // namespace vexor
