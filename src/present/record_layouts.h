#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "wire/wire_reader.h"

namespace vexor {

// Whether a type has a row in the table of record layouts.
bool HasRecordLayout(uint16_t type);

// Appends the zone-file form of a record's data when `type` has a layout and the RDATA at
// `rdata` (rdLength bytes) parses as that layout, field by field, to its last byte. False, with
// nothing appended, otherwise: no layout, a field that does not fit, bytes left over, or RDATA
// beyond the received bytes. The message's reader is never failed by this: the caller goes on
// with the record's next reading.
bool AppendRecordLayout(uint16_t type, const WireReader& message, size_t rdata, uint16_t rdLength,
                        std::u16string& out);

}  // namespace vexor
