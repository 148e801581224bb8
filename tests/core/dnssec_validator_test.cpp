// The validator's walk from a trust anchor to an answer, over small zones signed here with keys
// GnuTLS makes at test time: every verdict and the proofs behind it (DS to key, key to DNSKEY
// set, NSEC and NSEC3 denials, opt-out, wildcards, times), with replies served by a table in
// place of a server.
#include <gnutls/abstract.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dnssec/canonical_rrset.h"
#include "dnssec/dnskey_digest.h"
#include "dnssec/dnssec_names.h"
#include "dnssec/record_text.h"
#include "dnssec/trust_anchor.h"
#include "dnssec/validator.h"

namespace vexor {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds DNS records byte by byte, signs them with fresh Ed25519 keys and checks the verdict,
// reason and chain that ValidateReply gives for them. Hierarchy sets up a good chain from the root
// to example.test.; a test bends one link of it through the fetcher's table, or shapes the reply
// with ReplyBuilder, and only then calls Validate. The order of signing matters: data changed
// before it carries a good signature and fails for its content, while data changed after it fails
// as a signature. The tests of trust anchors and names at the end need no hierarchy and call the
// parsing, ordering and hashing functions directly.
constexpr uint16_t kA = 1, kNs = 2, kSoa = 6, kTxt = 16, kDs = 43, kRrsig = 46, kNsec = 47, kDnskey = 48, kNsec3 = 50;
// A fixed clock keeps the verdicts independent of the machine's time. It lies between kInception
// and kExpiration, so a signature made with the default Window is in force.
constexpr int64_t kNow = 1781740800;         // 2026-06-18T00:00:00Z
constexpr uint32_t kInception = 1767225600;  // 2026-01-01T00:00:00Z
constexpr uint32_t kExpiration = 1798761600; // 2027-01-01T00:00:00Z

// A name that does not parse marks the running test as failed but does not stop it, so the caller
// still gets whatever is in `out`.
WireName Name(std::string_view text) {
    WireName out;
    EXPECT_TRUE(TextToWireName(text, out)) << text;
    return out;
}

// Both integer helpers write the high byte first, the order DNS uses on the wire: U32(kInception)
// gives 69 55 B9 00.
Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
Bytes U32(uint32_t v) { return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
// `more` must be a different vector from `out`, as inserting a vector's own range into itself is
// undefined.
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// A type bitmap of the given types (all below 256).
Bytes Bitmap(std::initializer_list<uint16_t> types) {
    // 32 bytes hold the 256 bits of window block 0, the only one written here; a type of 256 or
    // more would index past the end.
    Bytes bits(32, 0);
    size_t length = 0;
    for (const uint16_t t : types) {
        // Bit 0 is the highest bit of its byte. For {kA, kRrsig, kNsec}, type 1 sets 0x40 in byte
        // 0, while 46 and 47 set 0x02 and 0x01 in byte 5.
        bits[t / 8] |= static_cast<uint8_t>(0x80 >> (t % 8));
        length = std::max<size_t>(length, t / 8 + 1);
    }
    // Trailing zero bytes are cut, as the format requires, and then the window number and length
    // go in front. {kA, kRrsig, kNsec} ends up as 00 06 40 00 00 00 00 03.
    bits.resize(length);
    bits.insert(bits.begin(), {0, static_cast<uint8_t>(length)});
    return bits;
}

// An Ed25519 key of a zone (flags 257), made by GnuTLS.
class ZoneKey {
public:
    // Generates the key pair and builds the public half as DNSKEY rdata, the form that the
    // digests, key tags and served records all start from.
    ZoneKey() {
        gnutls_privkey_init(&key_);
        EXPECT_GE(gnutls_privkey_generate(key_, GNUTLS_PK_EDDSA_ED25519, GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_ED25519), 0), 0);
        gnutls_ecc_curve_t curve{};
        gnutls_datum_t x{}, y{};
        // An Ed25519 public key is a single string, returned in x; y stays empty. GnuTLS allocates
        // what it returns, so both are released here once x has been copied.
        EXPECT_GE(gnutls_privkey_export_ecc_raw2(key_, &curve, &x, &y, nullptr, 0), 0);
        // Flags 257 as two bytes (1, 1), protocol 3, algorithm 15 (Ed25519); the raw public key
        // follows.
        dnskey_ = {1, 1, 3, 15};
        dnskey_.insert(dnskey_.end(), x.data, x.data + x.size);
        gnutls_free(x.data);
        gnutls_free(y.data);
    }
    ~ZoneKey() { gnutls_privkey_deinit(key_); }
    // The destructor releases key_, so a copy would release the same handle twice. Declaring these
    // also leaves the class without a move, which is why zones are built in place and passed by
    // reference.
    ZoneKey(const ZoneKey&) = delete;
    ZoneKey& operator=(const ZoneKey&) = delete;

    const Bytes& Dnskey() const { return dnskey_; }
    // Computed from the rdata on each call, so the tag in a DS or an RRSIG always agrees with the
    // key being served.
    uint16_t Tag() const { return DnskeyKeyTag(dnskey_); }
    Bytes Sign(const Bytes& data) const {
        // gnutls_datum_t has no const form, hence the cast; the data is only input to the signing
        // call.
        const gnutls_datum_t in{const_cast<unsigned char*>(data.data()), static_cast<unsigned>(data.size())};
        gnutls_datum_t sig{};
        EXPECT_GE(gnutls_privkey_sign_data2(key_, GNUTLS_SIGN_EDDSA_ED25519, 0, &in, &sig), 0);
        // The signature is in memory that GnuTLS allocated, so it is copied out before being
        // freed.
        Bytes out(sig.data, sig.data + sig.size);
        gnutls_free(sig.data);
        return out;
    }

private:
    gnutls_privkey_t key_ = nullptr;
    Bytes dnskey_;
};

// The validity period put into an RRSIG. The default contains kNow. {kInception - 100000,
// kInception} ended months before it, and {kExpiration - 1000, kExpiration} starts 16 minutes 40
// seconds before 2027, at 23:43:20 on 2026-12-31, so it has not begun.
struct Window {
    uint32_t inception = kInception;
    uint32_t expiration = kExpiration;
};

// A zone: its name and key; it signs RRsets as it is told.
struct Zone {
    WireName name;
    ZoneKey key;
    explicit Zone(std::string_view text) : name(Name(text)) {}

    // Makes the RRSIG record for a set: fills in the fields, signs the bytes RrsigSignedData
    // derives from them and the set, then writes the same fields out as rdata. The set must not be
    // empty, since its first record supplies type, owner and TTL. A negative `labels` means count
    // them from the owner; a smaller number than the owner has marks the set as expanded from a
    // wildcard.
    RrsetRecord Rrsig(const std::vector<RrsetRecord>& rrset, Window w = {}, int labels = -1) const {
        RrsigFields f;
        f.typeCovered = rrset[0].type;
        f.algorithm = 15;
        f.labels = static_cast<uint8_t>(labels >= 0 ? labels : CountSignedLabels(rrset[0].owner));
        f.originalTtl = rrset[0].ttl;
        f.expiration = w.expiration;
        f.inception = w.inception;
        f.keyTag = key.Tag();
        // The signer is the name of whichever zone signs, even if the set belongs elsewhere. That
        // is how a test makes a signature by the wrong zone.
        f.signer = name;
        Bytes data;
        EXPECT_TRUE(RrsigSignedData(f, rrset, data));
        // The rdata must repeat exactly the fields that were signed, in wire order: 18 fixed bytes
        // from the type covered to the key tag, then the signer's name and the signature. A field
        // that differed from `f` would make the signature fail.
        Bytes rdata = U16(f.typeCovered);
        rdata.push_back(f.algorithm);
        rdata.push_back(f.labels);
        Append(rdata, U32(f.originalTtl));
        Append(rdata, U32(f.expiration));
        Append(rdata, U32(f.inception));
        Append(rdata, U16(f.keyTag));
        Append(rdata, name);
        Append(rdata, key.Sign(data));
        return RrsetRecord{rrset[0].owner, kRrsig, 1, rrset[0].ttl, rdata};
    }
    // Builds the DS for key `of` under the name `owner`. Nothing of the parent goes into it; the
    // parent only counts when its key signs the set, as in ServeDs. The owner is a separate
    // argument because the digest covers the name as well as the key.
    RrsetRecord Ds(const ZoneKey& of, const WireName& owner) const {
        Bytes digest;
        EXPECT_TRUE(DsDigest(owner, of.Dnskey(), 2, digest));
        Bytes rdata = U16(of.Tag());
        // After the two bytes of key tag come algorithm 15 at index 2 and digest type 2 (SHA-256)
        // at index 3, then the digest. A test that changes the digest type writes to index 3.
        rdata.push_back(15);
        rdata.push_back(2);
        Append(rdata, digest);
        return RrsetRecord{owner, kDs, 1, 3600, rdata};
    }
};

// Class 1 is IN. The TTL of 3600 is also what Rrsig signs as the original TTL, and it shows up in
// the key texts that are compared.
RrsetRecord Record(const WireName& owner, uint16_t type, Bytes rdata) { return RrsetRecord{owner, type, 1, 3600, std::move(rdata)}; }

// The next name goes in uncompressed, straight before the bitmap. The record denies the names
// between `owner` and `next` in canonical order and, at `owner` itself, the types that are not
// listed.
RrsetRecord NsecRecord(std::string_view owner, std::string_view next, std::initializer_list<uint16_t> types) {
    Bytes rdata = Name(next);
    Append(rdata, Bitmap(types));
    return Record(Name(owner), kNsec, rdata);
}

// The hashes made by HashLabel and HashOf and the parameters written into each NSEC3 record both
// come from here. If they parted, the owner hashes would no longer match the names they stand for.
const Bytes kSalt{0xAB, 0xCD};
constexpr uint16_t kIterations = 2;

// The base32hex label of a name's NSEC3 hash under the tests' parameters.
std::string HashLabel(std::string_view name) {
    static const char* digits = "0123456789abcdefghijklmnopqrstuv";
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (const uint8_t b : Nsec3Hash(Name(name), 1, kIterations, kSalt)) {
        // Takes 8 bits in and gives 5 out per digit, high bits first. At most 4 bits wait between
        // bytes, so older bits shifted out of the 32-bit buffer have already been used. A 20-byte
        // SHA-1 hash is 160 bits, exactly 32 digits, so nothing is left over and no padding is
        // needed.
        buffer = buffer << 8 | b;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out += digits[(buffer >> bits) & 31];
        }
    }
    return out;
}

// An NSEC3 record of `zone` whose owner hashes `owner` (or, when `owner` is empty, takes the
// given hash) and whose next hash is `next`.
RrsetRecord Nsec3Record(const Bytes& ownerHash, const Bytes& next, std::initializer_list<uint16_t> types,
                        std::string_view zone, bool optOut = false) {
    static const char* digits = "0123456789abcdefghijklmnopqrstuv";
    std::string label;
    uint32_t buffer = 0;
    int bits = 0;
    // The owner hash is already binary, so it is only turned into base32hex here, not hashed
    // again. That lets a caller pass a hash moved by Step, which belongs to no known name.
    for (const uint8_t b : ownerHash) {
        buffer = buffer << 8 | b;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            label += digits[(buffer >> bits) & 31];
        }
    }
    // Hash algorithm 1 (SHA-1), then the flags, whose lowest bit is opt-out. Iterations, salt with
    // its length, next hash with its length and the type bitmap follow in that order.
    Bytes rdata{1, static_cast<uint8_t>(optOut ? 1 : 0)};
    Append(rdata, U16(kIterations));
    rdata.push_back(static_cast<uint8_t>(kSalt.size()));
    Append(rdata, kSalt);
    rdata.push_back(static_cast<uint8_t>(next.size()));
    Append(rdata, next);
    Append(rdata, Bitmap(types));
    return Record(Name(label + "." + std::string(zone)), kNsec3, rdata);
}

// The raw hash bytes, for use as the owner or next hash of Nsec3Record; HashLabel gives the same
// hash as text.
Bytes HashOf(std::string_view name) { return Nsec3Hash(Name(name), 1, kIterations, kSalt); }
// A hash just above or below another (the same length), to make records that cover it.
Bytes Step(Bytes hash, int delta) {
    // Works from the last byte back, carrying or borrowing while a byte leaves the range 0 to 255:
    // 12 FF plus 1 becomes 13 00, and 12 00 minus 1 becomes 11 FF. `delta` must be 1 or -1,
    // because the same value is applied again as the carry. Steps of -1 and 1 around a hash give a
    // span that holds that hash alone.
    for (size_t i = hash.size(); i-- > 0;) {
        const int v = hash[i] + delta;
        hash[i] = static_cast<uint8_t>(v);
        if (v >= 0 && v <= 255) break;
    }
    return hash;
}

// A reply's section built up of RRsets and their signatures.
struct ReplyBuilder {
    ValidationReply reply;
    // Adds the records as they are, without a signature; tests use it directly for unsigned
    // answers or to supply an RRSIG of their own.
    ReplyBuilder& Add(MessageSection section, const std::vector<RrsetRecord>& records) {
        for (const RrsetRecord& r : records) reply.records.push_back(ReplyRecord{r, section});
        return *this;
    }
    // The RRSIG goes in right after the set it covers. Tests count on this: for a set of one
    // record in a fresh reply, records[0] is the data and records[1], also records.back(), the
    // signature.
    ReplyBuilder& Signed(MessageSection section, const Zone& zone, const std::vector<RrsetRecord>& rrset, Window w = {}) {
        Add(section, rrset);
        return Add(section, {zone.Rrsig(rrset, w)});
    }
};

// Serves replies from a table; a missing entry is a fetch that failed.
class TableFetcher : public RecordFetcher {
public:
    std::map<std::pair<WireName, uint16_t>, ValidationReply> replies;
    std::vector<std::string> asked;
    bool Fetch(const WireName& name, uint16_t type, ValidationReply& reply, std::string& problem) override {
        // Logged before the lookup, so a fetch that fails is listed too and the order of questions
        // can be checked.
        asked.push_back(RrsetName(name, type));
        const auto found = replies.find({name, type});
        if (found == replies.end()) {
            // This text comes back at the end of the validator's reason when a fetch fails. A
            // table entry holding an empty reply is different: the fetch succeeds but brings no
            // proof.
            problem = "timed out";
            return false;
        }
        reply = found->second;
        return true;
    }
};

// root -> test. -> example.test., each signed with one key; the root's key is the anchor.
struct Hierarchy {
    // Each Hierarchy makes new keys for its three zones, so a signature made with one instance's
    // keys does not verify in another.
    Zone root{"."}, test{"test."}, example{"example.test."};
    TableFetcher fetcher;
    TrustAnchor anchor;

    // Puts a DNSKEY set in the table for all three zones, but a DS only for test. and
    // example.test., because the root is trusted through the anchor and has no parent to vouch for
    // it.
    Hierarchy() {
        anchor.zone = root.name;
        anchor.dnskeys.push_back(root.key.Dnskey());
        ServeKeys(root);
        ServeKeys(test);
        ServeKeys(example);
        ServeDs(root, test);
        ServeDs(test, example);
    }
    // The zone signs its own DNSKEY set. Assigning to the table replaces an earlier entry, so a
    // test can call this again with another window to spoil just that link.
    void ServeKeys(const Zone& zone, Window w = {}) {
        ReplyBuilder b;
        b.Signed(MessageSection::Answer, zone, {Record(zone.name, kDnskey, zone.key.Dnskey())}, w);
        fetcher.replies[{zone.name, kDnskey}] = b.reply;
    }
    // The set is owned by the child but signed by the parent, as a DS belongs to the parent's side
    // of the cut. Passing another zone with the child's name gives a well-signed DS for a key the
    // child does not have.
    void ServeDs(const Zone& parent, const Zone& child) {
        ReplyBuilder b;
        b.Signed(MessageSection::Answer, parent, {parent.Ds(child.key, child.name)});
        fetcher.replies[{child.name, kDs}] = b.reply;
    }
    // Denies a DS at `name` in `parent` with an NSEC of the given types.
    void DenyDs(const Zone& parent, std::string_view name, std::string_view next, std::initializer_list<uint16_t> types) {
        ReplyBuilder b;
        // Signed by `parent`, in the authority section. With kNs in `types` and no kDs it shows an
        // unsigned delegation; without kNs it shows that `name` is no zone cut, so the walk goes
        // on in the same zone.
        b.Signed(MessageSection::Authority, parent, {NsecRecord(name, next, types)});
        fetcher.replies[{Name(name), kDs}] = b.reply;
    }
    // Looks at the fetcher's table and the anchor as they are now, so changes to either must come
    // before this call.
    ChainOfTrust Validate(std::string_view qname, uint16_t qtype, const ValidationReply& reply, int64_t now = kNow) {
        return ValidateReply(fetcher, anchor, Name(qname), qtype, reply, now);
    }
};

// One signed record in the answer section: the record at index 0, its RRSIG at index 1.
ValidationReply Answer(const Zone& zone, std::string_view owner, uint16_t type, Bytes rdata, Window w = {}) {
    ReplyBuilder b;
    b.Signed(MessageSection::Answer, zone, {Record(Name(owner), type, std::move(rdata))}, w);
    return b.reply;
}

// ---- positive answers, the chain, and signatures that fail

struct ChainCase {
    const char* name;
    std::function<ValidationReply(Hierarchy&)> setUp;  // changes the hierarchy and gives the reply
    DnssecStatus status;
    std::string reason;
};

// Each case starts from a good hierarchy and changes one thing, so the expected reason names that
// link. The lambdas run inside the test, not when the array is built, so keys are made and helper
// expectations are reported while a test is running.
const ChainCase kChainCases[] = {
    {"secure", [](Hierarchy& h) { return Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1}); },
     DnssecStatus::Secure, ""},
    {"answer signature expired",
     [](Hierarchy& h) { return Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1}, {kInception - 100000, kInception}); },
     DnssecStatus::Bogus, "RRSIG for www.example.test. A expired 2026-01-01T00:00:00Z"},
    {"answer signature not yet valid",
     [](Hierarchy& h) { return Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1}, {kExpiration - 1000, kExpiration}); },
     DnssecStatus::Bogus, "RRSIG for www.example.test. A not valid before 2026-12-31T23:43:20Z"},
    {"answer changed after signing",
     [](Hierarchy& h) {
         ValidationReply r = Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1});
         r.records[0].record.rdata[3] = 99;
         return r;
     },
     DnssecStatus::Bogus, "RRSIG for www.example.test. A does not verify"},
    {"answer without signature",
     [](Hierarchy& h) {
         ReplyBuilder b;
         b.Add(MessageSection::Answer, {Record(Name("www.example.test."), kA, {192, 0, 2, 1})});
         // Unsigned, the walk goes on to the name itself: www has no DS and is no cut.
         h.DenyDs(h.example, "www.example.test.", "zzz.example.test.", {kA, kRrsig, kNsec});
         return b.reply;
     },
     DnssecStatus::Bogus, "no RRSIG for www.example.test. A"},
    {"CNAME made from a signed DNAME",
     [](Hierarchy& h) {
         ReplyBuilder b;
         b.Add(MessageSection::Answer, {Record(Name("www.old.example.test."), 5, Name("www.example.test."))});
         b.Signed(MessageSection::Answer, h.example, {Record(Name("old.example.test."), 39, Name("example.test."))});
         b.Signed(MessageSection::Answer, h.example, {Record(Name("www.example.test."), kA, {192, 0, 2, 1})});
         return b.reply;
     },
     DnssecStatus::Secure, ""},
    {"DNAME's signature changed",
     [](Hierarchy& h) {
         ReplyBuilder b;
         b.Add(MessageSection::Answer, {Record(Name("www.old.example.test."), 5, Name("www.example.test."))});
         b.Signed(MessageSection::Answer, h.example, {Record(Name("old.example.test."), 39, Name("example.test."))});
         // The last record is the DNAME's RRSIG, and its last byte belongs to the signature.
         // Flipping one bit leaves every field readable, so only the verification can fail.
         b.reply.records.back().record.rdata.back() ^= 1;
         return b.reply;
     },
     DnssecStatus::Bogus, "RRSIG for old.example.test. DNAME does not verify"},
    {"DS matches no key",
     [](Hierarchy& h) {
         // Same name, different key. test. signs this DS properly, so the chain breaks at the step
         // from DS to DNSKEY and not at a signature.
         Zone other("example.test.");
         h.ServeDs(h.test, other);
         return Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1});
     },
     DnssecStatus::Bogus, "no DS for example.test. matches a DNSKEY"},
    {"DNSKEY set signature expired",
     [](Hierarchy& h) {
         // Replaces the DNSKEY set of the middle zone only. The answer and its own signature are
         // good, yet the verdict is Bogus because the walk passes through test. on its way down.
         h.ServeKeys(h.test, {kInception - 100000, kInception});
         return Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1});
     },
     DnssecStatus::Bogus, "RRSIG for test. DNSKEY expired 2026-01-01T00:00:00Z"},
    {"DS of an unsupported digest only is insecure",
     [](Hierarchy& h) {
         ReplyBuilder b;
         RrsetRecord ds = h.test.Ds(h.example.key, h.example.name);
         ds.rdata[3] = 3;  // GOST: not computed here
         // Signed after the digest type was changed, so the DS set itself verifies. The zone
         // counts as unsigned because no DS in the set can be used, not because something failed.
         b.Signed(MessageSection::Answer, h.test, {ds});
         h.fetcher.replies[{h.example.name, kDs}] = b.reply;
         return Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1});
     },
     DnssecStatus::Insecure, "no DS of a supported algorithm for example.test."},
    {"DNSKEY cannot be fetched",
     [](Hierarchy& h) {
         // With no entry the fetch reports a failure. That says nothing about the zone's data, so
         // the verdict is Indeterminate and not Bogus.
         h.fetcher.replies.erase({h.example.name, kDnskey});
         return Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1});
     },
     DnssecStatus::Indeterminate, "the DNSKEY records of example.test. could not be fetched: timed out"},
    {"unsigned delegation proven by NSEC",
     [](Hierarchy& h) {
         // The type list has NS but no DS: a real delegation without a key. The unsigned answer
         // below it is therefore expected, and the verdict is Insecure.
         h.DenyDs(h.test, "unsigned.test.", "zzz.test.", {kNs, kRrsig, kNsec});
         ReplyBuilder b;
         b.Add(MessageSection::Answer, {Record(Name("www.unsigned.test."), kA, {192, 0, 2, 7})});
         return b.reply;
     },
     DnssecStatus::Insecure, "no DS for unsigned.test."},
    {"denial of DS that lists DS",
     [](Hierarchy& h) {
         // The same NSEC with DS added to its types. The signature holds, but the record now says
         // that a DS exists, so it cannot prove its absence.
         h.DenyDs(h.test, "unsigned.test.", "zzz.test.", {kNs, kDs, kRrsig, kNsec});
         ReplyBuilder b;
         b.Add(MessageSection::Answer, {Record(Name("www.unsigned.test."), kA, {192, 0, 2, 7})});
         return b.reply;
     },
     DnssecStatus::Bogus, "the denial of DS for unsigned.test. lists DS"},
    {"no denial of DS at all",
     [](Hierarchy& h) {
         // The entry has to be there, though empty: the fetch then succeeds and the lack of proof
         // is judged, where a missing entry would count as a failed fetch.
         h.fetcher.replies[{Name("unsigned.test."), kDs}] = ValidationReply{};
         ReplyBuilder b;
         b.Add(MessageSection::Answer, {Record(Name("www.unsigned.test."), kA, {192, 0, 2, 7})});
         return b.reply;
     },
     DnssecStatus::Bogus, "no proof that unsigned.test. has no DS"},
    {"denial of DS with a bad signature",
     [](Hierarchy& h) {
         ReplyBuilder b;
         // The record sits in test., but example.test. signs it and is named as the signer. The
         // denial of a DS has to come from the parent zone, so the signer's name is enough to
         // reject it.
         b.Signed(MessageSection::Authority, h.example, {NsecRecord("unsigned.test.", "zzz.test.", {kNs, kRrsig, kNsec})});
         h.fetcher.replies[{Name("unsigned.test."), kDs}] = b.reply;
         ReplyBuilder a;
         a.Add(MessageSection::Answer, {Record(Name("www.unsigned.test."), kA, {192, 0, 2, 7})});
         return a.reply;
     },
     DnssecStatus::Bogus, "RRSIG for unsigned.test. NSEC signed by example.test., not by test."},
};

class DnssecChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(DnssecChain, Verdict) {
    Hierarchy h;
    const ChainCase& c = GetParam();
    // setUp alters `h` and must run before Validate. The first record it adds has to be owned by
    // the name in question, since the question is read from there; the type asked is A in every
    // case.
    const ValidationReply reply = c.setUp(h);
    // The question is the answer's owner.
    const ChainOfTrust chain = h.Validate(WireNameText(reply.records.at(0).record.owner), kA, reply);
    // Compared by name so that a failure prints the words for both verdicts.
    EXPECT_EQ(DnssecStatusName(chain.status), DnssecStatusName(c.status));
    EXPECT_EQ(chain.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Dnssec, DnssecChain, ::testing::ValuesIn(kChainCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique: "DS matches no key" becomes
                             // DS_matches_no_key. Two cases that differ only in punctuation would
                             // clash.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(DnssecChainPicture, ZonesKeysDsAndSignaturesInOrder) {
    Hierarchy h;
    const ChainOfTrust chain = h.Validate("www.example.test.", kA, Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1}));
    ASSERT_EQ(chain.status, DnssecStatus::Secure);
    EXPECT_EQ(chain.question, "www.example.test. A");
    // An assertion that ends the test, since the loop below indexes three zones.
    ASSERT_EQ(chain.zones.size(), 3u);
    const char* names[] = {".", "test.", "example.test."};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const ChainZone& z = chain.zones[i];
        EXPECT_EQ(z.zone, names[i]);
        EXPECT_EQ(z.status, LinkStatus::Secure);
        ASSERT_EQ(z.keys.size(), 1u);
        EXPECT_EQ(z.keys[0].flags, 257);
        EXPECT_EQ(z.keys[0].algorithm, 15);
        EXPECT_EQ(z.keys[0].anchor, i == 0);
        // rfind with position 0 tests for a prefix. Only the start can be fixed, because the key
        // is new on each run.
        EXPECT_EQ(z.keys[0].text.rfind(std::string(names[i]) + " 3600 IN DNSKEY 257 3 15 ", 0), 0u) << z.keys[0].text;
        // The root is entered through the anchor (a key, no DS); the others through their DS.
        EXPECT_EQ(z.ds.size(), i == 0 ? 0u : 1u);
        if (i > 0) {
            EXPECT_EQ(z.ds[0].status, LinkStatus::Secure);
            EXPECT_EQ(z.ds[0].keyTag, z.keys[0].keyTag);
        }
    }
    // Each zone signed its DNSKEY set, the parents the DS below them, the last the answer.
    auto sets = [](const ChainZone& z) {
        // A set whose signature is not Secure gets " bad" added, so one comparison checks the
        // sets, their order and their status together.
        std::vector<std::string> out;
        for (const ChainSignature& s : z.signatures) out.push_back(s.signedSet + (s.status == LinkStatus::Secure ? "" : " bad"));
        return out;
    };
    EXPECT_EQ(sets(chain.zones[0]), (std::vector<std::string>{". DNSKEY", "test. DS"}));
    EXPECT_EQ(sets(chain.zones[1]), (std::vector<std::string>{"test. DNSKEY", "example.test. DS"}));
    EXPECT_EQ(sets(chain.zones[2]), (std::vector<std::string>{"example.test. DNSKEY", "www.example.test. A"}));
    // A signed answer's own signer bounds the walk: nothing below example.test. is asked.
    EXPECT_EQ(h.fetcher.asked, (std::vector<std::string>{". DNSKEY", "test. DS", "test. DNSKEY", "example.test. DS",
                                                          "example.test. DNSKEY"}));
}

TEST(DnssecChainPicture, AnAnchorGivenAsDsAndTheBogusLinkMarked) {
    Hierarchy h;
    // Leaves a DS as the only way in at the root. It is made from the root's own key, and the
    // anchor keeps just the rdata, without owner or TTL.
    h.anchor.dnskeys.clear();
    h.anchor.ds.push_back(h.root.Ds(h.root.key, h.root.name).rdata);
    ValidationReply reply = Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1});
    // Changed after signing, so the zones above stay good and only the last signature in the chain
    // is marked.
    reply.records[0].record.rdata[3] = 98;
    const ChainOfTrust chain = h.Validate("www.example.test.", kA, reply);
    EXPECT_EQ(chain.status, DnssecStatus::Bogus);
    ASSERT_EQ(chain.zones.size(), 3u);
    // With an anchor given as a DS, the root shows that DS in its own list, where an anchor given
    // as a key leaves the list empty.
    ASSERT_EQ(chain.zones[0].ds.size(), 1u);
    EXPECT_TRUE(chain.zones[0].ds[0].anchor);
    EXPECT_EQ(chain.zones[0].ds[0].status, LinkStatus::Secure);
    const ChainSignature& last = chain.zones[2].signatures.back();
    EXPECT_EQ(last.signedSet, "www.example.test. A");
    EXPECT_EQ(last.status, LinkStatus::Bogus);
    // The link carries the bare cause; the chain's reason puts "RRSIG for" and the set's name in
    // front of it.
    EXPECT_EQ(last.reason, "does not verify");
}

// ---- denial of existence in the answer's zone

struct DenialCase {
    const char* name;
    const char* qname;
    uint16_t qtype;
    unsigned rcode;
    std::function<void(ReplyBuilder&, const Zone&)> authority;
    DnssecStatus status;
    std::string reason;
};

// An NSEC covers a name that sorts strictly between its owner and its next name. nope lies between
// mail and www, so that span denies it, while the span from www to zzz begins after it and proves
// nothing. A missing name also needs its wildcard denied, or the zone could have answered from
// *.example.test.
const DenialCase kDenialCases[] = {
    {"NSEC nodata", "www.example.test.", kTxt, 0,
     [](ReplyBuilder& b, const Zone& z) { b.Signed(MessageSection::Authority, z, {NsecRecord("www.example.test.", "zzz.example.test.", {kA, kRrsig, kNsec})}); },
     DnssecStatus::Secure, ""},
    {"NSEC nodata that lists the type", "www.example.test.", kA, 0,
     [](ReplyBuilder& b, const Zone& z) { b.Signed(MessageSection::Authority, z, {NsecRecord("www.example.test.", "zzz.example.test.", {kA, kRrsig, kNsec})}); },
     DnssecStatus::Bogus, "the denial of www.example.test. A lists the type"},
    {"NSEC nxdomain with the wildcard denied", "nope.example.test.", kA, 3,
     [](ReplyBuilder& b, const Zone& z) {
         b.Signed(MessageSection::Authority, z, {NsecRecord("mail.example.test.", "www.example.test.", {kA, kRrsig, kNsec})});
         // Covers *.example.test.: the asterisk (0x2A) sorts before the m of mail, so the wildcard
         // falls between the zone's own name and its first child.
         b.Signed(MessageSection::Authority, z, {NsecRecord("example.test.", "mail.example.test.", {kSoa, kNs, kDnskey, kRrsig, kNsec})});
     },
     DnssecStatus::Secure, ""},
    {"NSEC nxdomain without the wildcard's denial", "nope.example.test.", kA, 3,
     [](ReplyBuilder& b, const Zone& z) { b.Signed(MessageSection::Authority, z, {NsecRecord("mail.example.test.", "www.example.test.", {kA, kRrsig, kNsec})}); },
     DnssecStatus::Bogus, "no proof that *.example.test. does not exist"},
    {"NSEC nxdomain whose NSEC covers nothing", "nope.example.test.", kA, 3,
     [](ReplyBuilder& b, const Zone& z) { b.Signed(MessageSection::Authority, z, {NsecRecord("www.example.test.", "zzz.example.test.", {kA, kRrsig, kNsec})}); },
     DnssecStatus::Bogus, "no proof that nope.example.test. does not exist"},
    {"NSEC3 nodata", "www.example.test.", kTxt, 0,
     [](ReplyBuilder& b, const Zone& z) {
         // The owner hash is that of the name asked, so the record matches the name and its bitmap
         // speaks for it: A and RRSIG, no TXT. The next hash plays no part in this proof.
         b.Signed(MessageSection::Authority, z, {Nsec3Record(HashOf("www.example.test."), Step(HashOf("www.example.test."), 1), {kA, kRrsig}, "example.test.")});
     },
     DnssecStatus::Secure, ""},
    {"NSEC3 nxdomain: closest encloser, next closer, wildcard", "nope.example.test.", kA, 3,
     [](ReplyBuilder& b, const Zone& z) {
         // The hash of example.test. matches exactly, which proves that this ancestor exists and
         // makes it the closest encloser.
         b.Signed(MessageSection::Authority, z, {Nsec3Record(HashOf("example.test."), Step(HashOf("example.test."), 1), {kSoa, kNs, kDnskey, kRrsig}, "example.test.")});
         // A span of one hash on either side of nope.example.test., the name one label below the
         // encloser. Covering it without matching it proves that the name is absent.
         b.Signed(MessageSection::Authority, z, {Nsec3Record(Step(HashOf("nope.example.test."), -1), Step(HashOf("nope.example.test."), 1), {kA}, "example.test.")});
         // The same kind of span around the hash of *.example.test., so no wildcard could have
         // supplied an answer.
         b.Signed(MessageSection::Authority, z, {Nsec3Record(Step(HashOf("*.example.test."), -1), Step(HashOf("*.example.test."), 1), {kA}, "example.test.")});
     },
     DnssecStatus::Secure, ""},
    {"NSEC3 nxdomain without the wildcard's denial", "nope.example.test.", kA, 3,
     [](ReplyBuilder& b, const Zone& z) {
         // Encloser and next closer name are both proven here, which leaves the wildcard as the
         // only gap, and the reason names it.
         b.Signed(MessageSection::Authority, z, {Nsec3Record(HashOf("example.test."), Step(HashOf("example.test."), 1), {kSoa, kNs, kDnskey, kRrsig}, "example.test.")});
         b.Signed(MessageSection::Authority, z, {Nsec3Record(Step(HashOf("nope.example.test."), -1), Step(HashOf("nope.example.test."), 1), {kA}, "example.test.")});
     },
     DnssecStatus::Bogus, "no proof that *.example.test. does not exist"},
    {"NSEC3 nxdomain without a closest encloser", "nope.example.test.", kA, 3,
     [](ReplyBuilder& b, const Zone& z) {
         // The span denies the hash of nope.example.test., but no record matches an ancestor.
         // Without a known encloser the span cannot be tied to the right name, so the proof fails
         // as a whole.
         b.Signed(MessageSection::Authority, z, {Nsec3Record(Step(HashOf("nope.example.test."), -1), Step(HashOf("nope.example.test."), 1), {kA}, "example.test.")});
     },
     DnssecStatus::Bogus, "no proof that nope.example.test. does not exist"},
    {"NSEC3 record of the wrong zone's signer", "www.example.test.", kTxt, 0,
     [](ReplyBuilder& b, const Zone&) {
         // Has the zone's name but another key, so the signer field looks right and the key behind
         // it is not in the DNSKEY set that the chain trusts.
         Zone stranger("example.test.");
         b.Signed(MessageSection::Authority, stranger, {Nsec3Record(HashOf("www.example.test."), Step(HashOf("www.example.test."), 1), {kA, kRrsig}, "example.test.")});
     },
     DnssecStatus::Bogus, "RRSIG for "},  // the key is not the zone's: checked by prefix below
};

class DnssecDenial : public ::testing::TestWithParam<DenialCase> {};

TEST_P(DnssecDenial, Verdict) {
    Hierarchy h;
    const DenialCase& c = GetParam();
    ReplyBuilder b;
    // Set on the builder first; the authority function only appends records, so the rcode stays as
    // given.
    b.reply.rcode = c.rcode;
    c.authority(b, h.example);
    const ChainOfTrust chain = h.Validate(c.qname, c.qtype, b.reply);
    EXPECT_EQ(DnssecStatusName(chain.status), DnssecStatusName(c.status)) << chain.reason;
    // This exact text in a case works as a mark for comparing the beginning only. Any other reason
    // has to match in full.
    if (c.reason == "RRSIG for ") {
        EXPECT_EQ(chain.reason.rfind(c.reason, 0), 0u) << chain.reason;
    } else {
        EXPECT_EQ(chain.reason, c.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Dnssec, DnssecDenial, ::testing::ValuesIn(kDenialCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Records cut short or bent out of shape are read within their bytes and prove nothing.
TEST(DnssecDenial, MalformedRecordsProveNothing) {
    struct Case {
        const char* name;
        Bytes rdata;
        uint16_t type;
    };
    // The NSEC3 cases begin as Nsec3Record writes them: algorithm 1, flags 0, two bytes of
    // iterations, then the salt's length. Here the length says 9 and one byte follows.
    Bytes nsec3Short{1, 0, 0, 2, 9, 0xAB};                   // a salt longer than the data
    Bytes nsec3NoHash{1, 0, 0, 2, 2, 0xAB, 0xCD};            // no hash length
    Bytes nsec3LongHash{1, 0, 0, 2, 2, 0xAB, 0xCD, 20, 1};   // a hash past the end
    Bytes nsecPointer{0xC0, 0x0C, 0, 1, 0x40};               // a compression pointer as the next name
    Bytes nsecUnended{3, 'w', 'w', 'w'};                     // a next name without its root
    const Case cases[] = {
        {"NSEC3 salt past the end", nsec3Short, kNsec3},
        {"NSEC3 without hash", nsec3NoHash, kNsec3},
        {"NSEC3 hash past the end", nsec3LongHash, kNsec3},
        {"NSEC next name compressed", nsecPointer, kNsec},
        {"NSEC next name unended", nsecUnended, kNsec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hierarchy h;
        ReplyBuilder b;
        // rcode 3 asks for proof that the name is absent, which these records would have to
        // supply.
        b.reply.rcode = 3;
        // The owner puts each record where it would bear on the question: the NSEC3 carries the
        // very hash of nope.example.test., and mail sorts before nope. What keeps it from counting
        // is therefore the rdata.
        const std::string owner = c.type == kNsec3 ? HashLabel("nope.example.test.") + ".example.test." : "mail.example.test.";
        // The broken rdata is signed as it stands, so the record gets past its signature and the
        // expected reason is the lack of proof.
        b.Signed(MessageSection::Authority, h.example, {Record(Name(owner), c.type, c.rdata)});
        const ChainOfTrust chain = h.Validate("nope.example.test.", kA, b.reply);
        EXPECT_EQ(chain.status, DnssecStatus::Bogus);
        EXPECT_EQ(chain.reason, "no proof that nope.example.test. does not exist");
    }
    // A signature too short to read is no signature.
    Hierarchy h;
    ValidationReply reply = Answer(h.example, "www.example.test.", kA, {192, 0, 2, 1});
    // The fixed fields of an RRSIG take 18 bytes, so 17 cut the key tag in half and no signer can
    // be read. The answer counts as unsigned, with a reason that differs from having no RRSIG at
    // all.
    reply.records[1].record.rdata.resize(17);
    // Unsigned as far as can be read, the walk goes down to the name: www is no zone cut.
    h.DenyDs(h.example, "www.example.test.", "zzz.example.test.", {kA, kRrsig, kNsec});
    const ChainOfTrust chain = h.Validate("www.example.test.", kA, reply);
    EXPECT_EQ(chain.status, DnssecStatus::Bogus);
    EXPECT_EQ(chain.reason, "no RRSIG for www.example.test. A can be read");
}

// ---- wildcards and NSEC3 opt-out

TEST(DnssecWildcard, AnExpansionNeedsTheProofThatTheNameDoesNotExist) {
    struct Case {
        const char* name;
        bool nsec3;
        bool withProof;
        DnssecStatus status;
    };
    const Case cases[] = {
        {"NSEC, proven", false, true, DnssecStatus::Secure},
        {"NSEC3, proven", true, true, DnssecStatus::Secure},
        {"no proof", false, false, DnssecStatus::Bogus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hierarchy h;
        ReplyBuilder b;
        // *.wild.example.test. expanded to a.wild.example.test.: signed with labels 3.
        const std::vector<RrsetRecord> rrset{Record(Name("a.wild.example.test."), kA, {192, 0, 2, 20})};
        // Added without Signed, which would count the owner's four labels itself and hide the
        // expansion.
        b.Add(MessageSection::Answer, rrset);
        // a.wild.example.test. has four labels and the RRSIG says three, so the signed bytes use
        // *.wild.example.test. as the owner. The signature verifies, and the lower count tells the
        // validator that a wildcard was used.
        b.Add(MessageSection::Answer, {h.example.Rrsig(rrset, {}, 3)});
        if (c.withProof && !c.nsec3)
            b.Signed(MessageSection::Authority, h.example, {NsecRecord("*.wild.example.test.", "www.example.test.", {kA, kRrsig, kNsec})});
        // One covering span is enough here and no encloser record is added, since the label count
        // in the RRSIG already tells where the wildcard sits.
        if (c.withProof && c.nsec3)
            b.Signed(MessageSection::Authority, h.example,
                     {Nsec3Record(Step(HashOf("a.wild.example.test."), -1), Step(HashOf("a.wild.example.test."), 1), {kA}, "example.test.")});
        const ChainOfTrust chain = h.Validate("a.wild.example.test.", kA, b.reply);
        EXPECT_EQ(DnssecStatusName(chain.status), DnssecStatusName(c.status)) << chain.reason;
        // The signature is good in this case too. Without the proof, a wildcard's answer could be
        // passed off for a name that has its own records, so the verdict is Bogus.
        if (!c.withProof) {
            EXPECT_EQ(chain.reason, "no proof that a.wild.example.test. does not exist for its wildcard answer");
        }
    }
}

TEST(DnssecNsec3, OptOutSpanMakesAnUnsignedDelegationInsecureAndOnlyThen) {
    // Both rounds use the same records apart from the opt-out bit, so a difference in the verdict
    // can only come from that flag.
    for (const bool optOut : {true, false}) {
        SCOPED_TRACE(optOut ? "opt-out" : "no opt-out");
        Hierarchy h;
        ReplyBuilder ds;
        // Matches example.test. as the closest encloser; the second record covers the hash of
        // optout.example.test. With opt-out that span may hide unsigned delegations, and without
        // it the name does not exist.
        ds.Signed(MessageSection::Authority, h.example, {Nsec3Record(HashOf("example.test."), Step(HashOf("example.test."), 1), {kSoa, kNs, kDnskey, kRrsig}, "example.test.")});
        ds.Signed(MessageSection::Authority, h.example,
                  {Nsec3Record(Step(HashOf("optout.example.test."), -1), Step(HashOf("optout.example.test."), 1), {kA}, "example.test.", optOut)});
        h.fetcher.replies[{Name("optout.example.test."), kDs}] = ds.reply;
        // www below: with no opt-out, optout.example.test. is no name of the zone, so no cut.
        h.fetcher.replies[{Name("www.optout.example.test."), kDs}] = ValidationReply{};
        ReplyBuilder b;
        // Unsigned, so no signer's name ends the walk early and it has to ask for a DS at the
        // names below example.test.
        b.Add(MessageSection::Answer, {Record(Name("www.optout.example.test."), kA, {192, 0, 2, 40})});
        const ChainOfTrust chain = h.Validate("www.optout.example.test.", kA, b.reply);
        if (optOut) {
            EXPECT_EQ(chain.status, DnssecStatus::Insecure);
            EXPECT_EQ(chain.reason, "no DS for optout.example.test.");
            // The unsigned zone is still listed, as the last link, so the chain shows where the
            // signed part ends.
            EXPECT_EQ(chain.zones.back().zone, "optout.example.test.");
            EXPECT_EQ(chain.zones.back().status, LinkStatus::Insecure);
        } else {
            EXPECT_EQ(chain.status, DnssecStatus::Bogus);
            EXPECT_EQ(chain.reason, "no proof that www.optout.example.test. has no DS");
        }
    }
}

// ---- trust anchors

TEST(DnssecTrustAnchor, ReadsZoneFileForms) {
    // An empty `problem` means the text must parse; `ds` and `keys` are then the numbers of
    // records expected of each kind.
    struct Case {
        const char* name;
        const char* text;
        const char* problem;
        size_t ds, keys;
        const char* zone;
    };
    // The accepted forms vary class, TTL, letter case, comments and line breaks inside
    // parentheses; the zone name comes out in lower case. Records of other types are passed over,
    // so a text with only an NS counts as holding no key. In the last case 300 does not fit the
    // single byte of the algorithm field.
    const Case cases[] = {
        {"DNSKEY, class and comment", ". IN DNSKEY 257 3 15 l02Woi0iS8Aa25FQkUd9RMzZHJpBoRQwAQEX1SxZJA4= ; key\n", "", 0, 1, "."},
        {"DS with TTL, any case", "Example.TEST. 3600 in ds 12345 13 2 ABCDEF0123\n", "", 1, 0, "example.test."},
        {"in parentheses over lines", "test. DNSKEY 257 3 15 (\n l02Woi0iS8Aa25FQkUd9RMzZHJpBoRQ\n wAQEX1SxZJA4= ) ; split\n", "", 0, 1, "test."},
        {"DS and DNSKEY of one zone", ". DS 1 8 2 00ff\n. DNSKEY 257 3 8 AwEAAQ==\n", "", 1, 1, "."},
        {"two zones", ". DS 1 8 2 00ff\ntest. DS 1 8 2 00ff\n", "the records are not all of one zone", 0, 0, ""},
        {"no key", "; nothing here\n. IN NS a.root.\n", "it holds no DS or DNSKEY record", 0, 0, ""},
        {"bad hex", ". DS 1 8 2 0g\n", "record 1: its DS data cannot be read", 0, 0, ""},
        {"field out of range", ". DNSKEY 257 3 300 AwEAAQ==\n", "record 1: its DNSKEY data cannot be read", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrustAnchor anchor = ParseTrustAnchor(c.text);
        EXPECT_EQ(anchor.problem, c.problem);
        // When a problem is expected, only its text is checked, not what else the anchor holds.
        if (*c.problem != 0) continue;
        EXPECT_EQ(anchor.ds.size(), c.ds);
        EXPECT_EQ(anchor.dnskeys.size(), c.keys);
        EXPECT_EQ(WireNameText(anchor.zone), c.zone);
    }
    // Checks the bytes themselves: key tag 4660 is 0x1234, high byte first, then algorithm 13,
    // digest type 2 and the digest.
    EXPECT_EQ(ParseTrustAnchor("test. DS 4660 13 2 0A0B\n").ds.at(0), (Bytes{0x12, 0x34, 13, 2, 0x0A, 0x0B}));
}

TEST(DnssecTrustAnchor, OnlyAPlainFileOfBoundedSize) {
    // A writable array, because mkstemp replaces the X's with the name it chose.
    char path[] = "/tmp/vexor-anchor-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Whole valid lines are repeated until the text is just over the limit, so the size is the
    // only reason to refuse it.
    const std::string line = ". DS 1 8 2 00ff\n";
    std::string text;
    while (text.size() <= kMaxTrustAnchorBytes) text += line;
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    EXPECT_EQ(ReadTrustAnchorFile(path).problem, "the file is too large for a trust anchor");
    unlink(path);
    // The file is gone by now, so this is the system's own message for a missing path.
    EXPECT_EQ(ReadTrustAnchorFile(path).problem, "No such file or directory");
    // A pipe is never waited on; a folder is no file.
    ASSERT_EQ(mkfifo(path, 0600), 0);
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test.
    EXPECT_EQ(ReadTrustAnchorFile(path).problem, "it is not a plain file");
    unlink(path);
    EXPECT_EQ(ReadTrustAnchorFile("/tmp").problem, "it is not a plain file");
}

TEST(DnssecNames, CanonicalOrderAndHashes) {
    // RFC 4034 §6.1's example order.
    const char* ordered[] = {"example.", "a.example.", "yljkjljk.a.example.", "Z.a.example.", "zABC.a.EXAMPLE.",
                             "z.example.", "\\001.z.example.", "*.z.example.", "\\200.z.example."};
    // Checks neighbours only, as the order of the whole list follows from them. Z.a after
    // yljkjljk.a needs letter case ignored, since a raw Z (0x5A) sorts before y. The last name
    // needs unsigned bytes: \200 is decimal 200, which as a signed char would be negative and sort
    // first.
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        SCOPED_TRACE(ordered[i]);
        WireName a, b;
        ASSERT_TRUE(TextToWireName(ordered[i], a));
        ASSERT_TRUE(TextToWireName(ordered[i + 1], b));
        EXPECT_LT(CompareCanonicalNames(a, b), 0);
        // Tested in both directions, so a comparison that always answered "less" would not pass.
        EXPECT_GT(CompareCanonicalNames(b, a), 0);
    }
    // RFC 5155 Appendix A: salt aabbccdd, 12 iterations.
    const Bytes salt{0xAA, 0xBB, 0xCC, 0xDD};
    Bytes expected;
    ASSERT_TRUE(DecodeBase32Hex("0p9mhaveqvm6t7vbl5lop2u3t2rp3tom", expected));
    EXPECT_EQ(Nsec3Hash(Name("example."), 1, 12, salt), expected);
    // Given in capitals where the first hash is in small letters, so the decoder has to take both.
    ASSERT_TRUE(DecodeBase32Hex("35MTHGPGCU1QG68FAB165KLNSNK3DPVL", expected));
    EXPECT_EQ(Nsec3Hash(Name("a.example."), 1, 12, salt), expected);
}

}  // namespace
}  // namespace vexor
