/*
 * Gives the text for a validation verdict, in lower case or capitalised, as views of string
 * literals that stay valid for the whole run.
 */
#include "dnssec/chain_of_trust.h"

namespace vexor {

std::string_view DnssecStatusName(DnssecStatus status) {
    switch (status) {
        case DnssecStatus::Secure: return "secure";
        case DnssecStatus::Insecure: return "insecure";
        case DnssecStatus::Bogus: return "bogus";
        // Leaves the switch for the final return, which also serves a value outside the enum.
        case DnssecStatus::Indeterminate: break;
    }
    return "indeterminate";
}

std::string_view DnssecStatusTitle(DnssecStatus status) {
    switch (status) {
        case DnssecStatus::Secure: return "Secure";
        case DnssecStatus::Insecure: return "Insecure";
        case DnssecStatus::Bogus: return "Bogus";
        case DnssecStatus::Indeterminate: break;
    }
    return "Indeterminate";
}

}  // namespace vexor
