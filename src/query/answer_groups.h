#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "wire/message.h"

namespace vexor {

// What a server's answer says, as a comparison sees it: its response code and its answer records
// as a set (each record once, in canonical form: TTL ignored, names without regard to ASCII case).
// Two servers agree when their sets are equal.
struct AnswerSet {
    unsigned rcode = 0;
    std::vector<std::vector<uint8_t>> records;  // sorted

    bool operator==(const AnswerSet&) const = default;
};

AnswerSet AnswerSetOf(const Message& message);

// Partitions the servers that answered (a set) by equal sets; those that did not (none) are in no
// group. Each group lists its servers' indices in order, and the groups are in the order of their
// first server.
std::vector<std::vector<size_t>> GroupAnswerSets(std::span<const std::optional<AnswerSet>> sets);

}  // namespace vexor
