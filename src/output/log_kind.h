#pragma once
#include <cstdint>

namespace vexor {

// The kind of an output row; it chooses the row's icon and colours.
enum LogKind : int32_t {
    LogBlank = 0,
    LogTitle = 1,
    LogProgress = 2,
    LogError = 3,
    LogHeading = 4,
    LogData = 5,
};

// Icon index of a row: none for blank (or unknown) kinds, the "indented" icon for indented rows.
constexpr int32_t ImageForRow(int32_t kind, int32_t indent) {
    if (kind <= 0) return -1;
    if (indent > 0) return 5;
    return kind - 1;
}

}  // namespace vexor
