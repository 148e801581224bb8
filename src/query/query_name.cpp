#include "query/query_name.h"

namespace vexor {

std::u16string QueryNameWithSuffix(std::u16string_view typed, ReverseLookup reverse) {
    std::u16string name(typed);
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
