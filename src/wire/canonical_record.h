#pragma once
#include <cstdint>
#include <vector>

#include "wire/message.h"

namespace vexor {

// A record as bytes that two servers' copies of it share whenever they hold the same record:
// owner name, type, class and data, every name uncompressed and in ASCII lower case, the TTL left
// out. Data the program has no layout for, or that does not split as its layout gives, is taken
// byte for byte.
std::vector<uint8_t> CanonicalRecordKey(const Message& message, const ResourceRecord& record);

}  // namespace vexor
