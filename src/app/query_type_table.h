#pragma once
#include <cstdint>
#include <vector>

namespace vexor::app {

enum QueryTypeGroup : int { GroupCommon = 100, GroupOther = 101 };

struct QueryTypeEntry {
    int group;
    uint16_t code;
    const char16_t* description;  // null for the "Other" group
};

// The rows of the query type picker in their order: the nine common types first.
const std::vector<QueryTypeEntry>& QueryTypeTable();

// The PTR row, ticked by the reverse-lookup choice.
constexpr int kPtrTypeRow = 6;

}  // namespace vexor::app
