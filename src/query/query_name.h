#pragma once
#include <string>
#include <string_view>

#include "query/query_command.h"

namespace vexor {

// The name as typed with the reverse-lookup suffix: "." then "in-addr.arpa." or "ip6.arpa.".
// The typed labels are neither reordered nor converted. A name that ends in a backslash escaping
// nothing gets no suffix (it cannot be sent anyway).
std::u16string QueryNameWithSuffix(std::u16string_view typed, ReverseLookup reverse);

}  // namespace vexor
