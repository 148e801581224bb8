#pragma once
#include <cstdint>
#include <string>

#include "output/log_kind.h"

namespace vexor {

// One line of the log. Text never holds a line feed; it may hold cell mark-up.
struct OutputRow {
    std::u16string text;
    int32_t kind = LogBlank;
    int32_t image = -1;
    int32_t indent = 0;
};

}  // namespace vexor
