#pragma once
#include <cstddef>
#include <cstdint>

#include "output/output_log.h"

namespace vexor {

// Writes the whole report of a received reply into the log: header lines, then the answer,
// authority and additional sections. Holds the output lock for its whole length and reaches
// the log's listeners as one batch. Never reads beyond reply[0, length).
void ReportResponse(OutputLog& log, const uint8_t* reply, size_t length);

}  // namespace vexor
