#pragma once
#include <string_view>

#include "output/output_log.h"
#include "query/query_command.h"
#include "query/query_control.h"

namespace vexor {

// Runs a query's trace on the calling thread: for each ticked type, a walk from the root servers
// of the request's hints file down to the answer, each step a block of rows (what was asked of
// whom, what it gave, then the reply's report), and a summary. The title row has been written;
// `sentName` is the name as it goes on the wire. Fills the outcome's traces and exchanges.
void RunTrace(OutputLog& log, QueryHooks& hooks, const QueryRequest& request, QueryControl& control,
              std::u16string_view sentName, QueryOutcome& outcome);

}  // namespace vexor
