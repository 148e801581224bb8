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
// nothing is written and the reader is failed. When a field inside the RDATA does not, the
// line shows what could be read and the reader is failed too.
// `scratch` is working storage that a caller reuses between records (no allocation per row).
struct RecordScratch {
    std::u16string line;
    std::u16string data;
};
size_t ReportRecord(OutputLog& log, WireReader& reply, size_t position, RecordScratch& scratch);
size_t ReportRecord(OutputLog& log, WireReader& reply, size_t position);

}  // namespace vexor
