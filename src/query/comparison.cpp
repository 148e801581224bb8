/*
 * Gives server statuses their fixed words and computes the median of the timings.
 */
#include "query/comparison.h"

#include <algorithm>

namespace vexor {

const char* ServerStatusName(ServerStatus status) {
    switch (status) {
        case ServerStatus::Answered: return "answered";
        case ServerStatus::TimedOut: return "timeout";
        case ServerStatus::Failed: return "error";
        case ServerStatus::Aborted: return "aborted";
    }
    return "error";
}

double MedianOf(std::span<const double> samples) {
    if (samples.empty()) return 0;
    std::vector<double> sorted(samples.begin(), samples.end());
    std::sort(sorted.begin(), sorted.end());
    // 10, 20, 40, 80 give mid 2 and (20 + 40) / 2 = 30; three samples give mid 1, the middle one.
    const size_t mid = sorted.size() / 2;
    return sorted.size() % 2 != 0 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

}  // namespace vexor
