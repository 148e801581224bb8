#pragma once
#include <string>

#include "output/output_log.h"
#include "query/comparison.h"

namespace vexor {

// Milliseconds as the comparison shows them: three decimals ("1.234").
std::string MillisecondsText(double milliseconds);

// The comparison's rows, after the servers' reports: a summary row; a table with a row per server
// (server, transport, status, response code, milliseconds (median, fastest, slowest with more
// than one ask), its group, and why it failed); then, when the answers differ, each group's
// servers and the answer records they hold.
void WriteComparisonRows(OutputLog& log, const Comparison& comparison);

}  // namespace vexor
