#pragma once
#include <cstddef>

#include "output/output_log.h"
#include "query/query_command.h"
#include "query/query_control.h"

namespace vexor {

// The most type codes one query takes.
inline constexpr size_t kMaxQueryTypes = 62;

// Runs one whole query on the calling thread, from the title row to the last server asked, and
// writes every row of it. The request has been validated. Does not call hooks.QueryFinished.
QueryOutcome RunQuery(OutputLog& log, QueryHooks& hooks, const QueryRequest& request, QueryControl& control);

}  // namespace vexor
