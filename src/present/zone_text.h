#pragma once
#include <string>

#include "wire/message.h"

namespace vexor {

// Records of a parsed message in the zone-file form, for `vexor-query --zone` and `--short`:
// names with their final dot, type names as zone files spell them, the data on one line. Text
// from the reply is in its presentation form (escaped), so a line is always one line.

// "owner. TTL CLASS TYPE data" (UTF-8, no line end).
std::string ZoneRecordLine(const Message& message, const ResourceRecord& record);
// The record's data alone.
std::string ZoneRecordData(const Message& message, const ResourceRecord& record);

}  // namespace vexor
