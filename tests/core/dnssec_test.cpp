// DNSSEC's crypto core: the canonical form a signature covers, key tags and DS digests against
// the RFCs' published examples, and signature checks with keys made by GnuTLS at test time for
// every algorithm, plus the RFCs' published signatures.
#include <gnutls/abstract.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dnssec/canonical_rrset.h"
#include "dnssec/dnskey_digest.h"
#include "dnssec/signature_check.h"
#include "wire/message.h"

namespace vexor {
namespace {

using Bytes = std::vector<uint8_t>;

// "www.Example.test" as an uncompressed wire name, case kept.
Bytes WireName(std::string_view text) {
    Bytes out;
    while (!text.empty()) {
        const size_t dot = text.find('.');
        // Without a dot, `dot` is npos and substr takes the whole rest as the last label.
        const std::string_view label = text.substr(0, dot);
        out.push_back(static_cast<uint8_t>(label.size()));
        out.insert(out.end(), label.begin(), label.end());
        // The npos check ends the loop: npos + 1 wraps to 0, which would take the same label again
        // forever.
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    // The root's zero byte is added for an empty text too, so "" is the root name, one zero byte.
    out.push_back(0);
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Network byte order, high byte first: 0x1234 becomes 12 34.
Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
Bytes U32(uint32_t v) { return Concat({U16(static_cast<uint16_t>(v >> 16)), U16(static_cast<uint16_t>(v))}); }

// A text that does not decode gives empty bytes. The cast is there because the datum has no const
// form; the decoder just reads its input.
Bytes Base64(std::string_view text) {
    const gnutls_datum_t in{reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), static_cast<unsigned>(text.size())};
    gnutls_datum_t out{nullptr, 0};
    if (gnutls_base64_decode2(&in, &out) < 0) return {};
    // GnuTLS allocated the output, so it is copied and then released with the library's own free
    // function.
    Bytes bytes(out.data, out.data + out.size);
    gnutls_free(out.data);
    return bytes;
}

// Two digits make a byte, "2bb1" becoming 2B B1. An odd digit at the end is dropped.
Bytes Hex(std::string_view text) {
    Bytes out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

// The fixed 3 is the DNSKEY protocol field. Flags, protocol and algorithm make four bytes in front
// of the key, and the key tag and DS digest cover them along with it.
Bytes Dnskey(uint16_t flags, uint8_t algorithm, const Bytes& key) { return Concat({U16(flags), {3, algorithm}, key}); }

Bytes RrsigData(uint16_t covered, uint8_t algorithm, uint8_t labels, uint32_t ttl, uint32_t expiration, uint32_t inception,
                uint16_t keyTag, std::string_view signer, const Bytes& signature) {
    // The fields before the signer take 2 + 1 + 1 + 4 + 4 + 4 + 2 = 18 bytes, the length the
    // malformed cases below start from. The signer's case is kept, so lowering it is left to the
    // code under test.
    return Concat({U16(covered), {algorithm, labels}, U32(ttl), U32(expiration), U32(inception), U16(keyTag), WireName(signer), signature});
}

RrsetRecord Record(std::string_view owner, uint16_t type, Bytes rdata, uint32_t ttl = 300) {
    // The class is fixed at 1 (IN). The owner and data stay in the case given, which lets a test
    // see what the canonical form changes.
    return RrsetRecord{WireName(owner), type, 1, ttl, std::move(rdata)};
}

constexpr uint16_t kTypeA = 1;
constexpr uint16_t kTypeMx = 15;
constexpr uint16_t kTypeNsec = 47;

// ---- canonical form

TEST(DnssecCanonicalForm, SignedDataOfAWildcardRRsetWrittenByHand) {
    // Two MX records that are one once lower-cased, out of order, owned by a wildcard's expansion
    // (labels 2 under a three-label owner), each with its own TTL.
    const RrsetRecord records[] = {
        Record("WWW.Example.TEST", kTypeMx, Concat({U16(10), WireName("Mail.Example.TEST")}), 60),
        Record("www.example.test", kTypeMx, Concat({U16(5), WireName("mx.example.test")}), 70),
        Record("www.EXAMPLE.test", kTypeMx, Concat({U16(10), WireName("mail.example.test")}), 80),
    };
    RrsigFields rrsig;
    // A label count of 2 under the three-label owner means the signature was made for
    // *.example.test. The original TTL of 3600 has to replace the records' own 60, 70 and 80.
    ASSERT_TRUE(ParseRrsig(RrsigData(kTypeMx, 13, 2, 3600, 0x01020304, 0x01000000, 0x1234, "Example.Test", {0xAA, 0xBB}), rrsig));
    EXPECT_EQ(rrsig.signature, (Bytes{0xAA, 0xBB}));
    Bytes data;
    ASSERT_TRUE(RrsigSignedData(rrsig, records, data));
    const Bytes wildcard = {1, '*', 7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 4, 't', 'e', 's', 't', 0};
    // The signed data opens with the RRSIG fields and the signer but leaves out the signature AA
    // BB. 0x0E10 is the TTL of 3600.
    const Bytes expected = {
        0x00, 0x0F, 13, 2, 0x00, 0x00, 0x0E, 0x10, 0x01, 0x02, 0x03, 0x04, 0x01, 0x00, 0x00, 0x00, 0x12, 0x34,  // RRSIG fields
        7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 4, 't', 'e', 's', 't', 0,                                          // signer, lowered
    };
    // The data length 19 is 2 bytes of preference and 17 of name; "mail" is two letters longer
    // than "mx", hence 21 below.
    const Bytes mx5 = Concat({wildcard, U16(kTypeMx), U16(1), U32(3600), U16(19), U16(5), WireName("mx.example.test")});
    const Bytes mx10 = Concat({wildcard, U16(kTypeMx), U16(1), U32(3600), U16(21), U16(10), WireName("mail.example.test")});
    // Records are ordered by their data, so preference 5 comes before 10 although it was given
    // second. The two spellings of the mail host leave a single record.
    EXPECT_EQ(data, Concat({expected, mx5, mx10}));
}

TEST(DnssecCanonicalForm, WhichNamesAreLowered) {
    Bytes out;
    // RFC 6840 §5.1: NSEC's next name stays as it is.
    const Bytes nsec = Concat({WireName("Next.Example"), {0, 1, 0x40}});
    ASSERT_TRUE(CanonicalRecordData(kTypeNsec, nsec, out));
    EXPECT_EQ(out, nsec);
    // The same output is reused, so this also shows that the call replaces the earlier result and
    // does not append to it.
    ASSERT_TRUE(CanonicalRecordData(kTypeMx, Concat({U16(1), WireName("A.B")}), out));
    EXPECT_EQ(out, Concat({U16(1), WireName("a.b")}));
    // A pointer has nothing to point into outside its message.
    EXPECT_FALSE(CanonicalRecordData(kTypeMx, Bytes{0, 1, 0xC0, 0x0C}, out));
    // Data no layout splits is signed as it came.
    ASSERT_TRUE(CanonicalRecordData(kTypeMx, Bytes{0, 1, 'X'}, out));
    // The X would be a length byte with nothing after it, so no name can be read and the letter
    // keeps its case.
    EXPECT_EQ(out, (Bytes{0, 1, 'X'}));
}

TEST(DnssecCanonicalForm, RecordsFromAMessageHaveTheirPointersFollowed) {
    // The header is 12 bytes long, so the pointer C0 0C leads to the question's name. The data
    // length 9 counts the pointer as it stands: 2 for the preference, 5 for the label and 2 for
    // the pointer.
    const Bytes message = Concat({
        {0, 0, 0x81, 0x80, 0, 1, 0, 1, 0, 0, 0, 0},                                      // header
        WireName("Example.test"), U16(kTypeMx), U16(1),                                   // question at 12
        {0xC0, 0x0C}, U16(kTypeMx), U16(1), U32(300), U16(9), U16(10), {4, 'M', 'a', 'i', 'l', 0xC0, 0x0C},
    });
    Message parsed;
    ASSERT_TRUE(ParseMessage(message.data(), message.size(), parsed));
    RrsetRecord record;
    ASSERT_TRUE(ReadRrsetRecord(parsed, parsed.Records()[0], record));
    EXPECT_EQ(record.owner, WireName("example.test"));
    // Following the pointer makes the data longer than the 9 bytes in the message, and the names
    // come out lower-cased.
    EXPECT_EQ(record.rdata, Concat({U16(10), WireName("mail.example.test")}));
    EXPECT_EQ(record.ttl, 300u);
}

TEST(DnssecCanonicalForm, RefusesWhatIsNotOneRRset) {
    RrsigFields rrsig;
    ASSERT_TRUE(ParseRrsig(RrsigData(kTypeA, 13, 3, 3600, 2, 1, 1, "example.test", {1}), rrsig));
    Bytes data;
    const RrsetRecord a = Record("www.example.test", kTypeA, {192, 0, 2, 1});
    const RrsetRecord cases[][2] = {
        {a, Record("ftp.example.test", kTypeA, {192, 0, 2, 2})},   // another owner
        {a, Record("www.example.test", kTypeMx, {0, 1, 0})},       // another type
        {Record("example.test", kTypeA, {192, 0, 2, 1}), a},       // fewer labels than the field
    };
    for (const auto& rrset : cases) EXPECT_FALSE(RrsigSignedData(rrsig, rrset, data));
    // An empty set is refused as well, since there is no owner or type to sign.
    EXPECT_FALSE(RrsigSignedData(rrsig, {}, data));
    // 18 zero bytes are just the fixed fields, so the data ends where the signer's name should
    // begin.
    EXPECT_FALSE(ParseRrsig(Bytes(18, 0), rrsig));                                       // no signer
    EXPECT_FALSE(ParseRrsig(Concat({Bytes(18, 0), {0xC0, 0x0C}}), rrsig));               // compressed signer
    EXPECT_FALSE(ParseRrsig(Concat({Bytes(18, 0), {5, 'a'}}), rrsig));                   // runs past the data
    // Neither the leading asterisk nor the root counts as a label, so *.example.test has 2. That
    // matches the label field of a signature made for a wildcard.
    EXPECT_EQ(CountSignedLabels(WireName("*.example.test")), 2);
    EXPECT_EQ(CountSignedLabels(Bytes{0}), 0);
}

// ---- published examples: key tag, DS digest and, where given, the signature

struct PublishedCase {
    const char* rfc;
    const char* zone;
    uint16_t flags;
    uint8_t algorithm;
    // Base64 of the key field alone; the test puts flags, protocol and algorithm in front of it.
    const char* key;
    uint16_t keyTag;
    uint8_t digestType;
    const char* digest;
    // The example signature over www.<zone> A 192.0.2.1 (labels 3, TTL 3600), or none.
    const char* signature;
    // Seconds since 1970, as in the RRSIG fields; 0 where there is no signature.
    uint32_t expiration;
    uint32_t inception;
};

const PublishedCase kPublished[] = {
    {"RFC 4034 5.4", "dskey.example.com", 256, 5,
     "AQOeiiR0GOMYkDshWoSKz9XzfwJr1AYtsmx3TGkJaNXVbfi/2pHm822aJ5iI9BMzNXxeYCmZDRD99WYwYqUSdjMmmAphXdvxegXd/M5+X7OrzKBaMbCVdFLUUh6DhweJBjEVv5f2wwjM9XzcnOf+EPbtG9DMBmADjFDc2w/rljwvFw==",
     60485, 1, "2bb183af5f22588179a53b0a98631fad1a292118", nullptr, 0, 0},
    {"RFC 6605 6.1", "example.net", 257, 13, "GojIhhXUN/u4v54ZQqGSnyhWJwaubCvTmeexv7bR6edbkrSqQpF64cYbcB7wNcP+e+MAnLr+Wi9xMWyQLc8NAA==",
     55648, 2, "b4c8c1fe2e7477127b27115656ad6256f424625bf5c1e2770ce6d6e37df61d17",
     "qx6wLYqmh+l9oCKTN6qIc+bw6ya+KJ8oMz0YP107epXAyGmt+3SNruPFKG7tZoLBLlUzGGus7ZwmwWep666VCw==", 1284026679, 1281607479},
    {"RFC 6605 6.2", "example.net", 257, 14,
     "xKYaNhWdGOfJ+nPrL8/arkwf2EY3MDJ+SErKivBVSum1w/egsXvSADtNJhyem5RCOpgQ6K8X1DRSEkrbYQ+OB+v8/uX45NBwY8rp65F6Glur8I/mlVNgF6W/qTI37m40",
     10771, 4, "72d7b62976ce06438e9c0bf319013cf801f09ecc84b8d7e9495f27e305c6a9b0563a9b5f4d288405c3008a946df983d6",
     "/L5hDKIvGDyI1fcARX3z65qrmPsVz73QD1Mr5CEqOiLP95hxQouuroGCeZOvzFaxsT8Glr74hbavRKayJNuydCuzWTSSPdz7wnqXL5bdcJzusdnI0RSMROxxwGipWcJm",
     1284027625, 1281608425},
    {"RFC 8080 6.1", "example.com", 257, 15, "l02Woi0iS8Aa25FQkUd9RMzZHJpBoRQwAQEX1SxZJA4=", 3613, 2,
     "3aa5ab37efce57f737fc1627013fee07bdf241bd10f3b1964ab55c78e79a304b", nullptr, 0, 0},
    {"RFC 8080 6.1, second key", "example.com", 257, 15, "zPnZ/QwEe7S8C5SPz2OfS5RR40ATk2/rYnE9xHIEijs=", 35217, 2,
     "401781b934e392de492ec77ae2e15d70f6575a1c0bc59c5275c04ebe80c6614c", nullptr, 0, 0},
};

TEST(DnssecPublishedExamples, KeyTagDsDigestAndSignature) {
    for (const PublishedCase& c : kPublished) {
        SCOPED_TRACE(c.rfc);
        // The key tag is computed over the whole DNSKEY data, not just the key field, so the flags
        // have to be the published ones too.
        const Bytes key = Dnskey(c.flags, c.algorithm, Base64(c.key));
        EXPECT_EQ(DnskeyKeyTag(key), c.keyTag);
        Bytes digest;
        // The owner in another case digests the same.
        std::string upper(c.zone);
        // toupper is undefined for a negative char, hence the step through unsigned char.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        ASSERT_TRUE(DsDigest(WireName(upper), key, c.digestType, digest));
        EXPECT_EQ(digest, Hex(c.digest));
        // DS data is the key tag in two bytes, the algorithm, the digest type, then the digest.
        // The changes below rely on these positions.
        const Bytes ds = Concat({U16(c.keyTag), {c.algorithm, c.digestType}, Hex(c.digest)});
        EXPECT_EQ(MatchDs(WireName(c.zone), ds, key), DsMatch::Match);
        // The owner's name is part of what is digested, so the same key under another name does
        // not match.
        EXPECT_EQ(MatchDs(WireName("other.example"), ds, key), DsMatch::NoMatch);
        Bytes otherTag = ds;
        // Byte 1 is the low byte of the tag, so 60485 becomes 60484. The digest still fits, which
        // shows that the tag is compared as well.
        otherTag[1] ^= 1;
        EXPECT_EQ(MatchDs(WireName(c.zone), otherTag, key), DsMatch::NoMatch);
        Bytes gost = ds;
        // Byte 3 is the digest type. A type that cannot be computed is told apart from a digest
        // that differs, so a caller does not take it for a wrong key.
        gost[3] = 3;
        EXPECT_EQ(MatchDs(WireName(c.zone), gost, key), DsMatch::UnsupportedDigest);
        if (c.signature == nullptr) continue;
        const std::string owner = std::string("www.") + c.zone;
        const RrsetRecord rrset[] = {Record(owner, kTypeA, {192, 0, 2, 1}, 3600)};
        const Bytes rrsig = RrsigData(kTypeA, c.algorithm, 3, 3600, c.expiration, c.inception, c.keyTag, c.zone, Base64(c.signature));
        // The published windows are 28 days long (2419200 seconds), so an hour after inception
        // lies well inside.
        EXPECT_EQ(VerifyRrsig(rrsig, rrset, key, c.inception + 3600), SignatureStatus::Valid);
        EXPECT_EQ(VerifyRrsig(rrsig, rrset, key, c.expiration + 1), SignatureStatus::Expired);
        const RrsetRecord changed[] = {Record(owner, kTypeA, {192, 0, 2, 2}, 3600)};
        // The time is the first valid second, so the failure comes from the changed address and
        // not from the window.
        EXPECT_EQ(VerifyRrsig(rrsig, changed, key, c.inception), SignatureStatus::BadSignature);
    }
}

// ---- keys made at test time, every algorithm

struct AlgorithmCase {
    const char* name;
    // The algorithm number as DNSSEC records carry it. Numbers 5 and 7 differ in nothing else:
    // both are RSA with SHA-1.
    uint8_t number;
    gnutls_pk_algorithm_t pk;
    // The modulus size for RSA; for the other keys, the curve packed into the bits argument that
    // key generation takes.
    unsigned bits;
    gnutls_sign_algorithm_t sign;
    // 0 for RSA and EdDSA, whose signatures need no conversion; TestKey also branches on it.
    size_t half;  // ECDSA: the length of r, of s and of each coordinate
};

// The order matters: KeyAndAlgorithmMismatches takes Ed25519 by its index, 6.
const AlgorithmCase kAlgorithms[] = {
    {"RSASHA1", 5, GNUTLS_PK_RSA, 1024, GNUTLS_SIGN_RSA_SHA1, 0},
    {"RSASHA1-NSEC3-SHA1", 7, GNUTLS_PK_RSA, 1024, GNUTLS_SIGN_RSA_SHA1, 0},
    {"RSASHA256", 8, GNUTLS_PK_RSA, 2048, GNUTLS_SIGN_RSA_SHA256, 0},
    {"RSASHA512", 10, GNUTLS_PK_RSA, 2048, GNUTLS_SIGN_RSA_SHA512, 0},
    {"ECDSAP256SHA256", 13, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), GNUTLS_SIGN_ECDSA_SHA256, 32},
    {"ECDSAP384SHA384", 14, GNUTLS_PK_ECDSA, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP384R1), GNUTLS_SIGN_ECDSA_SHA384, 48},
    {"ED25519", 15, GNUTLS_PK_EDDSA_ED25519, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_ED25519), GNUTLS_SIGN_EDDSA_ED25519, 0},
    {"ED448", 16, GNUTLS_PK_EDDSA_ED448, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_ED448), GNUTLS_SIGN_EDDSA_ED448, 0},
};

// GoogleTest finds this by its name and argument type, and then prints a failing parameter as the
// algorithm's name instead of raw bytes.
void PrintTo(const AlgorithmCase& c, std::ostream* os) { *os << c.name; }

// A big-endian integer as exactly `size` bytes.
Bytes Fixed(const gnutls_datum_t& value, size_t size) {
    // Leading zeros beyond the size are dropped: a DER integer whose top bit is set has one in
    // front, so 33 bytes become 32.
    Bytes out(value.data, value.data + value.size);
    while (out.size() > size && out.front() == 0) out.erase(out.begin());
    // A short value is padded on the left, 31 bytes to 32. One that is still too long is left so,
    // and the min keeps the subtraction from wrapping.
    out.insert(out.begin(), size - std::min(size, out.size()), 0);
    return out;
}

// Takes over a buffer GnuTLS allocated: copies it, frees it and clears the datum, so that nothing
// uses the freed pointer later.
Bytes Take(gnutls_datum_t& datum) {
    Bytes out(datum.data, datum.data + datum.size);
    gnutls_free(datum.data);
    datum = {nullptr, 0};
    return out;
}

// A private key of the case's algorithm, its DNSKEY public key field, and signing as the wire
// carries signatures.
class TestKey {
public:
    explicit TestKey(const AlgorithmCase& c) : case_(c) {
        gnutls_privkey_init(&key_);
        // A constructor cannot return an error, so a failed generation is kept in ok_; tests check
        // Ok() before using the key.
        ok_ = gnutls_privkey_generate(key_, c.pk, c.bits, 0) >= 0;
    }
    ~TestKey() { gnutls_privkey_deinit(key_); }
    // The destructor releases the handle, and a copy would release it a second time.
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;
    bool Ok() const { return ok_; }

    Bytes PublicField() const {
        if (case_.pk == GNUTLS_PK_RSA) {
            gnutls_datum_t m{}, e{};
            if (gnutls_privkey_export_rsa_raw2(key_, &m, &e, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               GNUTLS_EXPORT_FLAG_NO_LZ) < 0)
                return {};
            Bytes exponent = Take(e), modulus = Take(m);
            // The RSA key field is the exponent's length in one byte, the exponent, then the
            // modulus. An exponent of 65537 gives 3, 1, 0, 1 before the modulus.
            return Concat({{static_cast<uint8_t>(exponent.size())}, exponent, modulus});
        }
        gnutls_ecc_curve_t curve{};
        gnutls_datum_t x{}, y{};
        if (gnutls_privkey_export_ecc_raw2(key_, &curve, &x, &y, nullptr, GNUTLS_EXPORT_FLAG_NO_LZ) < 0) return {};
        // For EdDSA x already holds the public key in its wire form and y is not used.
        if (case_.half == 0) {
            gnutls_free(y.data);
            return Take(x);
        }
        // ECDSA keys are x and y side by side with no lengths, 64 bytes for P-256, so each
        // coordinate needs its full width or the split would shift.
        Bytes out = Concat({Fixed(x, case_.half), Fixed(y, case_.half)});
        gnutls_free(x.data);
        gnutls_free(y.data);
        return out;
    }

    Bytes Sign(const Bytes& data) const {
        const gnutls_datum_t in{const_cast<unsigned char*>(data.data()), static_cast<unsigned>(data.size())};
        gnutls_datum_t sig{};
        // GnuTLS hashes the data itself with the hash that case_.sign names, so callers pass the
        // plain data.
        if (gnutls_privkey_sign_data2(key_, case_.sign, 0, &in, &sig) < 0) return {};
        if (case_.half == 0) return Take(sig);
        gnutls_datum_t r{}, s{};
        // GnuTLS gives an ECDSA signature as a DER sequence of two integers, while DNSSEC carries
        // r and s side by side at fixed width, 96 bytes for P-384.
        const int rc = gnutls_decode_rs_value(&sig, &r, &s);
        // Freed before the result is looked at, so the error path does not leak it.
        gnutls_free(sig.data);
        if (rc < 0) return {};
        Bytes out = Concat({Fixed(r, case_.half), Fixed(s, case_.half)});
        gnutls_free(r.data);
        gnutls_free(s.data);
        return out;
    }

private:
    // A reference, so the case has to outlive the key; the GoogleTest parameter and the
    // kAlgorithms entries used here do.
    const AlgorithmCase& case_;
    gnutls_privkey_t key_ = nullptr;
    bool ok_ = false;
};

class DnssecAlgorithms : public ::testing::TestWithParam<AlgorithmCase> {};

TEST_P(DnssecAlgorithms, ARightSignatureVerifiesAndAChangedByteFails) {
    const AlgorithmCase& c = GetParam();
    TestKey key(c);
    ASSERT_TRUE(key.Ok());
    const Bytes publicKey = key.PublicField();
    ASSERT_FALSE(publicKey.empty());
    const Bytes data = {'s', 'i', 'g', 'n', 'e', 'd', ' ', 'd', 'a', 't', 'a'};
    const Bytes signature = key.Sign(data);
    ASSERT_FALSE(signature.empty());
    EXPECT_EQ(VerifySignature(c.number, publicKey, data, signature), SignatureStatus::Valid);
    Bytes changedData = data;
    changedData[3] ^= 0x01;
    EXPECT_EQ(VerifySignature(c.number, publicKey, changedData, signature), SignatureStatus::BadSignature);
    Bytes changedSignature = signature;
    // In an ECDSA signature the middle byte is the first byte of s. The length stays right, so the
    // failure has to come from the signature check itself.
    changedSignature[signature.size() / 2] ^= 0x01;
    EXPECT_EQ(VerifySignature(c.number, publicKey, data, changedSignature), SignatureStatus::BadSignature);
    // For RSA this one byte is an exponent length with nothing after it; for the others it is far
    // short of a key. The key is reported as bad, not the signature.
    EXPECT_EQ(VerifySignature(c.number, Bytes(publicKey.begin(), publicKey.begin() + 1), data, signature), SignatureStatus::BadKey);

    // Through an RRSIG: the records in any order and case verify; another record does not.
    const Bytes dnskey = Dnskey(257, c.number, publicKey);
    const RrsetRecord rrset[] = {
        Record("www.example.test", kTypeA, {192, 0, 2, 1}),
        Record("www.example.test", kTypeA, {192, 0, 2, 2}),
    };
    RrsigFields fields;
    // The key tag is among the signed fields, so the DNSKEY is built before anything is signed.
    Bytes unsignedRrsig = RrsigData(kTypeA, c.number, 3, 3600, 2000, 1000, DnskeyKeyTag(dnskey), "example.test", {});
    // One byte stands in for the signature while the fields are parsed. The signed data leaves the
    // signature out, so its value has no effect.
    ASSERT_TRUE(ParseRrsig(Concat({unsignedRrsig, {0}}), fields));
    Bytes signedData;
    ASSERT_TRUE(RrsigSignedData(fields, rrset, signedData));
    const Bytes rrsig = Concat({unsignedRrsig, key.Sign(signedData)});
    // Order, case and TTL all differ from the signed set. The TTL of 5 does no harm because the
    // signed data uses the RRSIG's 3600.
    const RrsetRecord reordered[] = {
        Record("WWW.example.TEST", kTypeA, {192, 0, 2, 2}, 5),
        Record("www.example.test", kTypeA, {192, 0, 2, 1}, 5),
    };
    EXPECT_EQ(VerifyRrsig(rrsig, reordered, dnskey, 1500), SignatureStatus::Valid);
    // One of the two signed records is missing, so the rest is no longer the set that was signed.
    const RrsetRecord other[] = {Record("www.example.test", kTypeA, {192, 0, 2, 1})};
    EXPECT_EQ(VerifyRrsig(rrsig, other, dnskey, 1500), SignatureStatus::BadSignature);
}

// A dash is not allowed in a test name, so RSASHA1-NSEC3-SHA1 runs as RSASHA1_NSEC3_SHA1.
INSTANTIATE_TEST_SUITE_P(Dnssec, DnssecAlgorithms, ::testing::ValuesIn(kAlgorithms),
                         [](const ::testing::TestParamInfo<AlgorithmCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// ---- why a check fails

TEST(DnssecChecks, ValidityWindowInSerialArithmetic) {
    struct Case {
        uint32_t inception, expiration, now;
        SignatureStatus want;
    };
    // Both ends of the window count as valid. The wrapped window is 512 seconds long: 0x10 comes
    // 272 seconds after its inception, though a plain comparison would call it earlier, and
    // 0xFFFFFE00 comes 256 before.
    const Case cases[] = {
        {1000, 2000, 1000, SignatureStatus::Valid},
        {1000, 2000, 2000, SignatureStatus::Valid},
        {1000, 2000, 999, SignatureStatus::NotYetValid},
        {1000, 2000, 2001, SignatureStatus::Expired},
        // A window across the wrap of the 32-bit counter (2106).
        {0xFFFFFF00u, 0x00000100u, 0x00000010u, SignatureStatus::Valid},
        {0xFFFFFF00u, 0x00000100u, 0x00000200u, SignatureStatus::Expired},
        {0xFFFFFF00u, 0x00000100u, 0xFFFFFE00u, SignatureStatus::NotYetValid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(CheckSignatureTimes(c.inception, c.expiration, c.now), c.want);
    }
}

TEST(DnssecChecks, KeyAndAlgorithmMismatches) {
    const AlgorithmCase& ed25519 = kAlgorithms[6];
    TestKey key(ed25519);
    ASSERT_TRUE(key.Ok());
    const Bytes dnskey = Dnskey(257, 15, key.PublicField());
    const RrsetRecord rrset[] = {Record("www.example.test", kTypeA, {192, 0, 2, 1})};
    const uint16_t tag = DnskeyKeyTag(dnskey);
    // 64 zero bytes have the length of an Ed25519 signature but do not verify. The next three
    // checks show that the time is judged first: outside the window the result names the time, not
    // the signature.
    const Bytes good = RrsigData(kTypeA, 15, 3, 3600, 2000, 1000, tag, "example.test", Bytes(64, 0));
    EXPECT_EQ(VerifyRrsig(good, rrset, dnskey, 999), SignatureStatus::NotYetValid);
    EXPECT_EQ(VerifyRrsig(good, rrset, dnskey, 2001), SignatureStatus::Expired);
    EXPECT_EQ(VerifyRrsig(good, rrset, dnskey, 1500), SignatureStatus::BadSignature);
    // The cast lets a tag of 65535 wrap to 0, so the value differs from the key's tag in any case.
    const Bytes otherTag = RrsigData(kTypeA, 15, 3, 3600, 2000, 1000, static_cast<uint16_t>(tag + 1), "example.test", Bytes(64, 0));
    EXPECT_EQ(VerifyRrsig(otherTag, rrset, dnskey, 1500), SignatureStatus::KeyMismatch);
    // Without the Zone Key bit a key signs nothing in the zone.
    const Bytes notZoneKey = Dnskey(1, 15, key.PublicField());
    // The signature carries this key's own tag, so the mismatch can come only from the flags: 1
    // lacks the Zone Key bit (256) that 257 has.
    const Bytes forIt = RrsigData(kTypeA, 15, 3, 3600, 2000, 1000, DnskeyKeyTag(notZoneKey), "example.test", Bytes(64, 0));
    EXPECT_EQ(VerifyRrsig(forIt, rrset, notZoneKey, 1500), SignatureStatus::KeyMismatch);
    const Bytes dsaKey = Dnskey(257, 3, Bytes(40, 1));
    // Tag, algorithm number and time window all fit the key, which leaves the algorithm itself as
    // the reason for refusal.
    const Bytes dsaSig = RrsigData(kTypeA, 3, 3, 3600, 2000, 1000, DnskeyKeyTag(dsaKey), "example.test", Bytes(40, 0));
    EXPECT_EQ(VerifyRrsig(dsaSig, rrset, dsaKey, 1500), SignatureStatus::UnsupportedAlgorithm);
    // Ten bytes do not even hold the 18 of the fixed fields.
    EXPECT_EQ(VerifyRrsig(Bytes(10, 0), rrset, dnskey, 1500), SignatureStatus::Malformed);
    // Key fields that are not of their algorithm's form.
    EXPECT_EQ(VerifySignature(13, Bytes(63, 1), Bytes{1}, Bytes(64, 1)), SignatureStatus::BadKey);
    // The length byte 3 takes the remaining three bytes as the exponent.
    EXPECT_EQ(VerifySignature(8, Bytes{3, 1, 0, 1}, Bytes{1}, Bytes(64, 1)), SignatureStatus::BadKey);      // no modulus
    // A first byte of 0 means that the exponent's length is in the next two bytes, here 65535 with
    // one byte left.
    EXPECT_EQ(VerifySignature(8, Bytes{0, 0xFF, 0xFF, 1}, Bytes{1}, Bytes(64, 1)), SignatureStatus::BadKey); // exponent past the end
}

}  // namespace
}  // namespace vexor
