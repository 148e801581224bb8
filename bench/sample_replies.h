#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vexor::bench {

// A realistic server reply, with the query that asks for it.
struct SampleReply {
    std::string key;             // short name used in benchmark names
    std::string title;           // shown in the summary table
    std::u16string queryName;    // what the user typed
    std::vector<uint16_t> queryTypes;
    std::vector<uint8_t> wire;   // the reply as received
    size_t expectedRows = 0;     // rows a correct report of it writes
};

// A + CNAME, a referral with 13 NS and 26 glue records, ten TXT records, A + RRSIG + DNSKEY,
// HTTPS + CAA + NSEC3.
std::vector<SampleReply> SampleReplies();

}  // namespace vexor::bench
