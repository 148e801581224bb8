/*
 * Reduces replies to comparable sets and groups the servers whose sets are equal.
 */
#include "query/answer_groups.h"

#include <algorithm>

#include "wire/canonical_record.h"

namespace vexor {

AnswerSet AnswerSetOf(const Message& message) {
    AnswerSet set;
    if (message.HasHeader()) set.rcode = message.Header().Rcode();
    for (const ResourceRecord& record : message.Records(MessageSection::Answer))
        set.records.push_back(CanonicalRecordKey(message, record));
    std::sort(set.records.begin(), set.records.end());
    // std::unique drops only neighbouring duplicates, and operator== compares in order, so both
    // rely on the sort above.
    set.records.erase(std::unique(set.records.begin(), set.records.end()), set.records.end());
    return set;
}

std::vector<std::vector<size_t>> GroupAnswerSets(std::span<const std::optional<AnswerSet>> sets) {
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < sets.size(); ++i) {
        if (!sets[i]) continue;
        // Comparing with a group's first member is enough, as equality is transitive. Sets A,
        // none, B, A give {0, 3} and {2}.
        auto same = std::find_if(groups.begin(), groups.end(), [&](const std::vector<size_t>& g) { return *sets[g[0]] == *sets[i]; });
        if (same != groups.end()) same->push_back(i);
        else groups.push_back({i});
    }
    return groups;
}

}  // namespace vexor
