#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "wire/message.h"

namespace vexor {

// Names as a trace compares them: presentation text (a dot inside a label written "\."), ASCII
// letters in lower case, with the final dot; the root is ".".
std::string CanonicalName(std::string_view name);

// Whether `name` is `zone` or lies below it, label by label (an escaped dot is no boundary).
bool InZone(std::string_view name, std::string_view zone);

// The name at `position` of a parsed message, canonical. Empty when it does not read whole.
std::string MessageName(const Message& message, size_t position);

// The name that a DNAME from `owner` to `target` makes of `name` (which lies below `owner`).
std::string DnameTarget(std::string_view name, std::string_view owner, std::string_view target);

}  // namespace vexor
