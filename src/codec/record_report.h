#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/wire_reader.h"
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
// `owners`, when given, keeps the owner cell of the last record whose owner was a lone name
// pointer, for the records of the same reply that point to the same name (most records of an
// answer do): the text of a name depends only on the bytes it points to.
struct OwnerCells {
    size_t target = SIZE_MAX;
    std::u16string cell;
};
size_t AppendRecordLine(WireReader& reply, size_t position, std::u16string& rows, size_t partStart = 0,
                        OwnerCells* owners = nullptr);

}  // namespace vexor
