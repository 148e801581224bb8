#pragma once
#include <cstdint>
#include <vector>

namespace vexor::app {

enum QueryTypeGroup : int { GroupCommon = 100, GroupOther = 101, GroupNewer = 102 };

struct QueryTypeEntry {
    int group;
    uint16_t code;
    const char16_t* description;  // null for the "Other" and "Newer" groups
};

// The rows of the query type picker in their order: the nine common types first, then the other
// types of the first version, then the types defined since.
const std::vector<QueryTypeEntry>& QueryTypeTable();

// The PTR row, ticked by the reverse-lookup choice.
constexpr int kPtrTypeRow = 6;

}  // namespace vexor::app
