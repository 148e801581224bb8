#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "present/name_cells.h"
#include "wire/wire_reader.h"

namespace vexor {

// Fills `out` (emptied first) with the Data column text of one record: the RDATA at `rdata`,
// RDLENGTH `rdLength`, read by the chain of interpreters entered at the step for `type`.
// Continuation lines start with the cell stop <45>. Every read stays within the message; one
// that would not (a name or number beyond the received bytes) fails the reader, and the text
// keeps what could be read.
void FormatRecordData(uint16_t type, WireReader& message, size_t rdata, uint16_t rdLength, std::u16string& out);
// The same text appended to `out` (the report builds a section's rows in one buffer): a
// std::u16string, or a Utf8Text (text/text_out.h) where what the rows' mark-up says is said by
// its calls. `names`, when given, holds the name cells written so far in the reply, and takes
// the names written here.
template <typename S>
void AppendRecordData(uint16_t type, WireReader& message, size_t rdata, uint16_t rdLength, S& out,
                      NameCells<S>* names = nullptr);

}  // namespace vexor
