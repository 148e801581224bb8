/*
 * Ties a parent's DS record to a child's DNSKEY. MatchDs compares the key tag and algorithm first,
 * then has DsDigest hash the owner name and key data and compares the result with the digest in
 * the DS. The table of digests decides which types can be computed, and GnuTLS does the hashing.
 */
#include "dnssec/dnskey_digest.h"

#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <algorithm>

#include "wire/canonical_name.h"

namespace vexor {

namespace {

struct DigestRow {
    uint8_t type;
    gnutls_digest_algorithm_t algorithm;
    // Must equal the algorithm's output size: DsDigest sizes its buffer by it, and GnuTLS writes
    // the full digest there.
    size_t length;
};

constexpr DigestRow kDigests[] = {
    {1, GNUTLS_DIG_SHA1, 20},
    {2, GNUTLS_DIG_SHA256, 32},
    {4, GNUTLS_DIG_SHA384, 48},
};

const DigestRow* FindDigest(uint8_t type) {
    for (const DigestRow& row : kDigests)
        if (row.type == type) return &row;
    return nullptr;
}

}  // namespace

uint16_t DnskeyKeyTag(std::span<const uint8_t> rdata) {
    // Algorithm 1 (RSA/MD5) takes its tag from the modulus, which ends the data.
    if (rdata.size() >= 4 && rdata[3] == 1) {
        if (rdata.size() < 7) return 0;
        // The third- and second-last bytes: data ending in AA BB CC gives 0xAABB.
        return static_cast<uint16_t>(rdata[rdata.size() - 3] << 8 | rdata[rdata.size() - 2]);
    }
    uint32_t sum = 0;
    // Adds the data as big-endian 16-bit words, with an odd last byte as a high byte: 01 01 03 08
    // gives 0x0101 + 0x0308 = 0x0409.
    for (size_t i = 0; i < rdata.size(); ++i) sum += (i & 1) != 0 ? rdata[i] : uint32_t{rdata[i]} << 8;
    // Folds the carries back in: 0x21234 becomes 0x21236, and the tag is 0x1236.
    sum += sum >> 16 & 0xFFFF;
    return static_cast<uint16_t>(sum);
}

bool DsDigestSupported(uint8_t digestType) { return FindDigest(digestType) != nullptr; }

bool DsDigest(std::span<const uint8_t> owner, std::span<const uint8_t> dnskeyRdata, uint8_t digestType,
              std::vector<uint8_t>& out) {
    out.clear();
    const DigestRow* row = FindDigest(digestType);
    if (row == nullptr) return false;
    std::vector<uint8_t> input;
    size_t end = 0;
    // The owner must be exactly one uncompressed name: a pointer here would point into nothing.
    for (size_t pos = 0; pos < owner.size() && owner[pos] != 0; pos += 1 + owner[pos])
        if (owner[pos] >= 64) return false;
    // Writes the lower-cased owner into `input`, where the key data must follow it directly.
    if (!ReadCanonicalName(owner.data(), owner.size(), 0, input, end) || end != owner.size()) return false;
    input.insert(input.end(), dnskeyRdata.begin(), dnskeyRdata.end());
    out.resize(row->length);
    if (gnutls_hash_fast(row->algorithm, input.data(), input.size(), out.data()) < 0) {
        out.clear();
        return false;
    }
    return true;
}

DsMatch MatchDs(std::span<const uint8_t> owner, std::span<const uint8_t> dsRdata, std::span<const uint8_t> dnskeyRdata) {
    if (dsRdata.size() < 4 || dnskeyRdata.size() < 4) return DsMatch::Malformed;
    const uint16_t keyTag = static_cast<uint16_t>(dsRdata[0] << 8 | dsRdata[1]);
    // The algorithm is byte 2 of a DS but byte 3 of a DNSKEY, after flags and protocol. Different
    // keys can share a tag, so agreement here isn't yet a match.
    if (keyTag != DnskeyKeyTag(dnskeyRdata) || dsRdata[2] != dnskeyRdata[3]) return DsMatch::NoMatch;
    if (!DsDigestSupported(dsRdata[3])) return DsMatch::UnsupportedDigest;
    std::vector<uint8_t> digest;
    if (!DsDigest(owner, dnskeyRdata, dsRdata[3], digest)) return DsMatch::Malformed;
    const std::span<const uint8_t> held = dsRdata.subspan(4);
    // Compares lengths too, so a shortened digest doesn't match.
    return std::equal(held.begin(), held.end(), digest.begin(), digest.end()) ? DsMatch::Match : DsMatch::NoMatch;
}

}  // namespace vexor
