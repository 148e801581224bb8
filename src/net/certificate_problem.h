#pragma once

namespace vexor {

// Why a server's certificate was refused, the first that applies in this order.
enum class CertificateProblem {
    None,
    Revoked,            // its authority revoked it
    NotTrusted,         // it does not chain to a trusted certificate
    Expired,
    NotYetValid,
    InsecureAlgorithm,  // signed with an algorithm too weak to trust
    NameMismatch,       // trusted, but made out for another name or address
    Other,              // another check failed (the text says which)
};

}  // namespace vexor
