#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "dnssec/canonical_rrset.h"

namespace vexor {

// Why a signature does or does not hold.
enum class SignatureStatus : uint8_t {
    Valid,
    UnsupportedAlgorithm,  // an algorithm this program does not verify
    BadKey,                // the public key is not one of its algorithm's form
    BadSignature,          // the signature does not verify over the data
    NotYetValid,           // checked before its inception
    Expired,               // checked after its expiration
    KeyMismatch,           // the key is not a zone key of the signature's algorithm and key tag
    Malformed,             // the RRSIG or DNSKEY data is short, or the records are not its RRset
};

// A short English phrase for a status, for reports.
std::string_view SignatureStatusText(SignatureStatus status);

// Whether the DNSSEC algorithm number is one VerifySignature checks: 5, 7, 8, 10, 13, 14, 15, 16.
bool SignatureAlgorithmSupported(uint8_t algorithm);

// Where `now` stands against a signature's validity window, all three as 32-bit seconds compared
// in serial-number arithmetic (RFC 4034 §3.1.5, RFC 1982), so that the window still reads right
// after the counter wraps in 2106: Valid, NotYetValid or Expired.
SignatureStatus CheckSignatureTimes(uint32_t inception, uint32_t expiration, uint32_t now);

// Verifies `signature` over `data` with a DNSKEY's public key field (RFC 3110 for RSA, RFC 6605
// for ECDSA, RFC 8080 for EdDSA). The crypto is GnuTLS's.
SignatureStatus VerifySignature(uint8_t algorithm, std::span<const uint8_t> publicKey, std::span<const uint8_t> data,
                                std::span<const uint8_t> signature);

// Checks an RRSIG (its record data) over an RRset with the DNSKEY whose record data is given, at
// time `now` (seconds since the epoch, taken modulo 2^32): the key is a zone key of the RRSIG's
// algorithm and key tag, the time lies in the window, and the signature verifies over the signed
// data of RrsigSignedData. What the key is to the records is the caller's to check: that its owner
// is the RRSIG's signer name and that the signer is the zone the records belong to.
SignatureStatus VerifyRrsig(std::span<const uint8_t> rrsigRdata, std::span<const RrsetRecord> rrset,
                            std::span<const uint8_t> dnskeyRdata, uint32_t now);

}  // namespace vexor
