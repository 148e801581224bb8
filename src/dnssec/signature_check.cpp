/*
 * Verifies DNSSEC signatures with GnuTLS. VerifyRrsig is the full path: it parses the RRSIG,
 * matches the DNSKEY to it, tests the time window, builds the signed data and hands the key field
 * and signature to VerifySignature. That finds the algorithm's row in a constant table, imports
 * the key from its DNSSEC form and runs the check. Failures come back as a status, with the cheap
 * tests ahead of the cryptography, so the first test that fails names the reason.
 */
#include "dnssec/signature_check.h"

#include <gnutls/abstract.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <vector>

#include "dnssec/dnskey_digest.h"

namespace vexor {

namespace {

enum class KeyForm : uint8_t { Rsa, Ecdsa, EdDsa };

// What tells one algorithm from another here. A length of zero, as in the RSA rows, means that the
// size varies and is not compared with the table.
struct AlgorithmRow {
    uint8_t number;
    KeyForm form;
    gnutls_sign_algorithm_t sign;
    gnutls_ecc_curve_t curve;  // ECDSA and EdDSA
    size_t keyLength;          // ECDSA and EdDSA: the public key's fixed length
    size_t signatureLength;    // ECDSA and EdDSA: the signature's fixed length
};

constexpr AlgorithmRow kAlgorithms[] = {
    {5, KeyForm::Rsa, GNUTLS_SIGN_RSA_SHA1, GNUTLS_ECC_CURVE_INVALID, 0, 0},
    {7, KeyForm::Rsa, GNUTLS_SIGN_RSA_SHA1, GNUTLS_ECC_CURVE_INVALID, 0, 0},  // RSASHA1-NSEC3-SHA1
    {8, KeyForm::Rsa, GNUTLS_SIGN_RSA_SHA256, GNUTLS_ECC_CURVE_INVALID, 0, 0},
    {10, KeyForm::Rsa, GNUTLS_SIGN_RSA_SHA512, GNUTLS_ECC_CURVE_INVALID, 0, 0},
    {13, KeyForm::Ecdsa, GNUTLS_SIGN_ECDSA_SHA256, GNUTLS_ECC_CURVE_SECP256R1, 64, 64},
    {14, KeyForm::Ecdsa, GNUTLS_SIGN_ECDSA_SHA384, GNUTLS_ECC_CURVE_SECP384R1, 96, 96},
    {15, KeyForm::EdDsa, GNUTLS_SIGN_EDDSA_ED25519, GNUTLS_ECC_CURVE_ED25519, 32, 64},
    {16, KeyForm::EdDsa, GNUTLS_SIGN_EDDSA_ED448, GNUTLS_ECC_CURVE_ED448, 57, 114},
};

const AlgorithmRow* FindAlgorithm(uint8_t number) {
    for (const AlgorithmRow& row : kAlgorithms)
        if (row.number == number) return &row;
    return nullptr;
}

// Wraps the bytes without copying them, so they must outlive the call that takes the datum. The
// const_cast is needed because gnutls_datum_t has a non-const pointer; the calls here pass it as
// input.
gnutls_datum_t Datum(const uint8_t* data, size_t size) {
    return gnutls_datum_t{const_cast<unsigned char*>(data), static_cast<unsigned>(size)};
}

// Owns one GnuTLS key handle for a scope. Copying is ruled out since two owners would release the
// same handle twice, and the destructor releases it only if the initialisation succeeded.
class PublicKey {
public:
    PublicKey() { ok_ = gnutls_pubkey_init(&key_) >= 0; }
    ~PublicKey() {
        if (ok_) gnutls_pubkey_deinit(key_);
    }
    PublicKey(const PublicKey&) = delete;
    PublicKey& operator=(const PublicKey&) = delete;
    bool Ok() const { return ok_; }
    gnutls_pubkey_t Get() const { return key_; }

private:
    gnutls_pubkey_t key_ = nullptr;
    bool ok_ = false;
};

// RFC 3110 §2: an exponent length of one byte, or zero and then two bytes; the exponent; the
// modulus in what is left.
bool ImportRsa(gnutls_pubkey_t key, std::span<const uint8_t> field) {
    if (field.empty()) return false;
    size_t exponentLength = field[0];
    size_t pos = 1;
    // With 03 01 00 01 at the start, the exponent is the three bytes 01 00 01 and the modulus
    // begins at offset 4. With 00 01 00, the long form gives a length of 256 and the exponent
    // begins at offset 3.
    if (exponentLength == 0) {
        if (field.size() < 3) return false;
        exponentLength = size_t{field[1]} << 8 | field[2];
        pos = 3;
    }
    // The `<=` leaves at least one byte for the modulus. The subtraction cannot wrap, because the
    // checks above ensure one byte for the short form and three for the long one, so pos is never
    // past the end.
    if (exponentLength == 0 || field.size() - pos <= exponentLength) return false;
    const gnutls_datum_t e = Datum(field.data() + pos, exponentLength);
    const gnutls_datum_t m = Datum(field.data() + pos + exponentLength, field.size() - pos - exponentLength);
    return gnutls_pubkey_import_rsa_raw(key, &m, &e) >= 0;
}

bool ImportKey(const AlgorithmRow& row, gnutls_pubkey_t key, std::span<const uint8_t> field) {
    if (row.form == KeyForm::Rsa) return ImportRsa(key, field);
    // A length equal to the table's also makes the split below exact: 64 bytes for algorithm 13
    // give x and y 32 each.
    if (field.size() != row.keyLength) return false;
    if (row.form == KeyForm::EdDsa) {
        const gnutls_datum_t x = Datum(field.data(), field.size());
        return gnutls_pubkey_import_ecc_raw(key, row.curve, &x, nullptr) >= 0;
    }
    // RFC 6605 §4: Q as x then y, each half of the field.
    const size_t half = field.size() / 2;
    const gnutls_datum_t x = Datum(field.data(), half);
    const gnutls_datum_t y = Datum(field.data() + half, half);
    return gnutls_pubkey_import_ecc_raw(key, row.curve, &x, &y) >= 0;
}

bool Verify(const AlgorithmRow& row, gnutls_pubkey_t key, std::span<const uint8_t> data, std::span<const uint8_t> signature) {
    const gnutls_datum_t message = Datum(data.data(), data.size());
    // Algorithms 5 and 7 are SHA-1 by definition: ask the library not to refuse the hash as it may
    // for certificates.
    const unsigned flags = row.sign == GNUTLS_SIGN_RSA_SHA1 ? GNUTLS_VERIFY_ALLOW_SIGN_WITH_SHA1 : 0;
    if (row.form != KeyForm::Ecdsa) {
        const gnutls_datum_t sig = Datum(signature.data(), signature.size());
        return gnutls_pubkey_verify_data2(key, row.sign, flags, &message, &sig) >= 0;
    }
    // The wire holds r then s (RFC 6605 §4); the library takes them DER-encoded.
    const size_t half = signature.size() / 2;
    const gnutls_datum_t r = Datum(signature.data(), half);
    const gnutls_datum_t s = Datum(signature.data() + half, half);
    gnutls_datum_t der{nullptr, 0};
    if (gnutls_encode_rs_value(&der, &r, &s) < 0) return false;
    const bool verified = gnutls_pubkey_verify_data2(key, row.sign, flags, &message, &der) >= 0;
    // gnutls_encode_rs_value allocated the DER buffer, so it is released here whether or not the
    // signature verified.
    gnutls_free(der.data);
    return verified;
}

// a < b in 32-bit serial-number arithmetic (RFC 1982 §3.2).
bool SerialBefore(uint32_t a, uint32_t b) { return a != b && static_cast<uint32_t>(b - a) < 0x80000000u; }

}  // namespace

std::string_view SignatureStatusText(SignatureStatus status) {
    switch (status) {
    case SignatureStatus::Valid: return "valid";
    case SignatureStatus::UnsupportedAlgorithm: return "unsupported algorithm";
    case SignatureStatus::BadKey: return "bad key";
    case SignatureStatus::BadSignature: return "signature does not verify";
    case SignatureStatus::NotYetValid: return "not yet valid";
    case SignatureStatus::Expired: return "expired";
    case SignatureStatus::KeyMismatch: return "key does not match";
    case SignatureStatus::Malformed: return "malformed";
    }
    return "malformed";
}

bool SignatureAlgorithmSupported(uint8_t algorithm) { return FindAlgorithm(algorithm) != nullptr; }

SignatureStatus CheckSignatureTimes(uint32_t inception, uint32_t expiration, uint32_t now) {
    // Both ends of the window count as inside, since a time is not before itself. Across the wrap,
    // an inception of 0xFFFFFFF0 lies 21 seconds before a now of 5, so the signature has begun.
    if (SerialBefore(now, inception)) return SignatureStatus::NotYetValid;
    if (SerialBefore(expiration, now)) return SignatureStatus::Expired;
    return SignatureStatus::Valid;
}

SignatureStatus VerifySignature(uint8_t algorithm, std::span<const uint8_t> publicKey, std::span<const uint8_t> data,
                                std::span<const uint8_t> signature) {
    const AlgorithmRow* row = FindAlgorithm(algorithm);
    if (row == nullptr) return SignatureStatus::UnsupportedAlgorithm;
    PublicKey key;
    if (!key.Ok() || !ImportKey(*row, key.Get(), publicKey)) return SignatureStatus::BadKey;
    // RSA rows have length 0 and skip this test, which is why an empty signature is caught on its
    // own below.
    if (row->signatureLength != 0 && signature.size() != row->signatureLength) return SignatureStatus::BadSignature;
    if (signature.empty()) return SignatureStatus::BadSignature;
    return Verify(*row, key.Get(), data, signature) ? SignatureStatus::Valid : SignatureStatus::BadSignature;
}

SignatureStatus VerifyRrsig(std::span<const uint8_t> rrsigRdata, std::span<const RrsetRecord> rrset,
                            std::span<const uint8_t> dnskeyRdata, uint32_t now) {
    RrsigFields rrsig;
    // Four bytes cover the flags, protocol and algorithm read below and keep subspan(4) within the
    // data.
    if (!ParseRrsig(rrsigRdata, rrsig) || dnskeyRdata.size() < 4) return SignatureStatus::Malformed;
    const uint16_t flags = static_cast<uint16_t>(dnskeyRdata[0] << 8 | dnskeyRdata[1]);
    // RFC 4034 §2.1.1: only a key with the Zone Key bit, of protocol 3, may sign the zone's data.
    constexpr uint16_t kZoneKey = 0x0100;
    if ((flags & kZoneKey) == 0 || dnskeyRdata[2] != 3 || dnskeyRdata[3] != rrsig.algorithm ||
        DnskeyKeyTag(dnskeyRdata) != rrsig.keyTag)
        return SignatureStatus::KeyMismatch;
    // Asked before the times, so an expired signature of an unsupported algorithm is reported as
    // unsupported, not as expired.
    if (!SignatureAlgorithmSupported(rrsig.algorithm)) return SignatureStatus::UnsupportedAlgorithm;
    const SignatureStatus times = CheckSignatureTimes(rrsig.inception, rrsig.expiration, now);
    if (times != SignatureStatus::Valid) return times;
    std::vector<uint8_t> data;
    if (!RrsigSignedData(rrsig, rrset, data)) return SignatureStatus::Malformed;
    return VerifySignature(rrsig.algorithm, dnskeyRdata.subspan(4), data, rrsig.signature);
}

}  // namespace vexor
