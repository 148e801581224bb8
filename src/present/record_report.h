#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "present/name_cells.h"
#include "wire/wire_reader.h"
#include "output/output_log.h"

namespace vexor {

// Writes the record line of the resource record at `position` (and its data's continuation
// lines) and returns the bytes the record occupies: owner name + 10 + RDLENGTH.
// When the owner name, the fixed fields or the RDATA do not lie within the received bytes,
// nothing is written and the reader is failed. When a field inside the RDATA cannot be read,
// the line shows what could be read and the reader is left as it was: the next record follows.
size_t ReportRecord(OutputLog& log, WireReader& reply, size_t position);

// The record line alone, appended to `rows` (after a line feed when `rows` holds more than its
// first `partStart` characters), for writers that hand a whole run of LogData rows to the log at
// once. Same result and failures; `rows` is left as it was when the record itself cannot be read.
// `names`, when given, holds the name cells written so far in this reply (see NameCells).
size_t AppendRecordLine(WireReader& reply, size_t position, std::u16string& rows, size_t partStart = 0,
                        NameCells* names = nullptr);

}  // namespace vexor
