#pragma once
#include <cstddef>
#include <cstdint>

#include "output/output_log.h"
#include "wire/wire_reader.h"

namespace vexor {

// Writes the record line of the resource record at `position` (and its data's continuation
// lines) and returns the bytes the record occupies: owner name + 10 + RDLENGTH.
// When the owner name, the fixed fields or the RDATA do not lie within the received bytes,
// nothing is written, the reader is failed and 0 is returned. When a field inside the RDATA
// cannot be read, the line shows what could be read and the reader is left as it was: the next
// record follows.
size_t ReportRecord(OutputLog& log, WireReader& reply, size_t position);

}  // namespace vexor
