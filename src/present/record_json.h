#pragma once
#include <nlohmann/json.hpp>

#include "wire/message.h"

namespace vexor {

using Json = nlohmann::ordered_json;  // members in the order they are written

// One record of the message as an RFC 8427 object into `out`: NAME, TYPE, CLASS, TTL, RDLENGTH,
// RDATAHEX and the report's data text as "rdata" + type name. False when a read inside its data
// goes beyond the received bytes.
bool RecordJson(const Message& message, const ResourceRecord& record, Json& out);

}  // namespace vexor
