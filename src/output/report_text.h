#pragma once
#include <span>
#include <string>

#include "output/output_log.h"

namespace vexor {

// The log's rows as plain UTF-8 text, one line per row laid out in columns shared by all of
// them (column_layout.h), each line ending in a line feed. Rows past the log's end are left out.
std::string ReportText(const OutputLog& log, std::span<const int> rows);
// Every row of the log.
std::string ReportText(const OutputLog& log);

}  // namespace vexor
