#include "query/query_name.h"

#include "wire/name_text.h"

namespace vexor {

std::u16string QueryNameWithSuffix(std::u16string_view typed, ReverseLookup reverse) {
    std::u16string name(typed);
    // A backslash at the end would escape the suffix's first dot: the name stays as typed, and
    // its bad escape is what the error row then says.
    if (EndsWithLoneBackslash(typed)) return name;
    switch (reverse) {
        case ReverseLookup::IPv4:
            name += u".";
            name += u"in-addr.arpa.";
            break;
        case ReverseLookup::IPv6:
            name += u".";
            name += u"ip6.arpa.";
            break;
        case ReverseLookup::No:
            break;
    }
    return name;
}

}  // namespace vexor
