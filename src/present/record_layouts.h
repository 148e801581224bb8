#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "wire/wire_reader.h"

namespace vexor {

// Appends the zone-file form of a record's data when `type` is shown by its field layout (a
// type of the table of record types that has no chain step of its own) and the RDATA at `rdata`
// (rdLength bytes) parses as that layout, field by field, to its last byte. False, with nothing
// appended, otherwise: no layout, a field that does not fit, bytes left over, or RDATA beyond the
// received bytes. The message's reader is never failed by this: the caller goes on with the
// record's next reading.
// (Each writes to a std::u16string or a Utf8Text, text/text_out.h.)
template <typename S>
bool AppendRecordLayout(uint16_t type, const WireReader& message, size_t rdata, uint16_t rdLength, S& out);

// Appends a record's data as one line of a zone file: the fields of its layout (as above, with
// no note and no continuation lines; any type of the table that has one), else RFC 3597's
// generic form (\# LENGTH HEX). False, with nothing appended, only for RDATA beyond the
// received bytes. `generic`, when given, says whether the generic form was written (the type is
// then written as TYPEnnn, which every parser takes with it).
template <typename S>
bool AppendZoneRecordData(uint16_t type, const WireReader& message, size_t rdata, uint16_t rdLength, S& out,
                          bool* generic = nullptr);

}  // namespace vexor
