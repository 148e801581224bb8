#include "sample_replies.h"

#include "wire_writer.h"

namespace vexor::bench {
namespace {

constexpr uint16_t kTypeA = 1, kTypeNS = 2, kTypeCNAME = 5, kTypeTXT = 16, kTypeAAAA = 28;
constexpr uint16_t kTypeRRSIG = 46, kTypeDNSKEY = 48, kTypeNSEC3 = 50, kTypeHTTPS = 65, kTypeANY = 255;
constexpr uint16_t kTypeCAA = 257;

// Rows of a report: 11 header rows, then per non-empty section a title, the column heading,
// one row per record (plus continuation rows) and a blank row.
size_t ReportRows(std::initializer_list<size_t> sectionRows) {
    size_t rows = 11;
    for (size_t n : sectionRows) rows += n == 0 ? 0 : n + 3;
    return rows;
}

// The 12-byte header of a reply to a recursive query.
void Header(WireWriter& w, uint8_t flags2, uint8_t flags3, uint16_t an, uint16_t ns, uint16_t ar) {
    w.U16(0x4A3C);  // ID
    w.U8(flags2);   // QR, OPCODE 0, AA, TC, RD
    w.U8(flags3);   // RA, Z, RCODE 0
    w.U16(1);       // QDCOUNT
    w.U16(an);      // ANCOUNT
    w.U16(ns);      // NSCOUNT
    w.U16(ar);      // ARCOUNT
}

void Question(WireWriter& w, const char* name, uint16_t type) {
    w.Name(name);  // QNAME, uncompressed: it is the message's first name
    w.U16(type);   // QTYPE
    w.U16(1);      // QCLASS IN
}

// Stand-in key and signature bytes: fixed, so every run reads the same reply.
std::vector<uint8_t> FillerBytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return out;
}

// A recursive server's answer: an alias, then the address of its target (about 90 bytes).
SampleReply ACname() {
    WireWriter w;
    Header(w, 0x81, 0x80, 2, 0, 0);  // QR RD / RA
    Question(w, "www.example.com", kTypeA);
    size_t r = w.BeginRecord("www.example.com", kTypeCNAME, 3600);  // owner: pointer to the question
    w.Name("edge-17.cdn.example.net");                               // CNAME target
    w.EndRecord(r);
    r = w.BeginRecord("edge-17.cdn.example.net", kTypeA, 60);  // owner: pointer to the target
    w.U8(192), w.U8(0), w.U8(2), w.U8(80);                     // the address
    w.EndRecord(r);
    return {"a_cname", "A + CNAME", u"www.example.com", {kTypeA}, w.Wire(), ReportRows({2})};
}

// A root server's referral to a top-level domain: 13 NS in the authority section, their A and
// AAAA glue in the additional section (about 830 bytes).
SampleReply Referral() {
    WireWriter w;
    Header(w, 0x81, 0x00, 0, 13, 26);  // QR RD / no RA
    Question(w, "www.example.com", kTypeA);
    std::string hosts[13];
    for (int i = 0; i < 13; ++i) {
        hosts[i] = std::string(1, static_cast<char>('a' + i)) + ".gtld-servers.net";
        const size_t r = w.BeginRecord("com", kTypeNS, 172800);  // owner: pointer into the question
        w.Name(hosts[i]);  // the first in full, then one label and a pointer
        w.EndRecord(r);
    }
    for (int i = 0; i < 13; ++i) {
        const size_t r = w.BeginRecord(hosts[i], kTypeA, 172800);
        w.U8(192), w.U8(0), w.U8(2), w.U8(static_cast<uint8_t>(30 + i));
        w.EndRecord(r);
    }
    for (int i = 0; i < 13; ++i) {
        const size_t r = w.BeginRecord(hosts[i], kTypeAAAA, 172800);
        w.U16(0x2001), w.U16(0x0db8), w.U16(0xa83e + i), w.U16(0), w.U16(0), w.U16(0), w.U16(2), w.U16(0x30);
        w.EndRecord(r);
    }
    return {"referral", "referral 13 NS + 26 glue", u"www.example.com", {kTypeA}, w.Wire(),
            ReportRows({0, 13, 26})};
}

// A domain's TXT set: ten records of one string each, as verification and policy records are
// published (about 800 bytes).
SampleReply TenTxt() {
    static const char* const kStrings[10] = {
        "v=spf1 ip4:192.0.2.0/24 ip6:2001:db8::/32 include:_spf.example.net -all",
        "site-verification=Q2x7n1Wd0kTRmB4fYp9sHc3LzaVqJ8eUoN6iKgXyA5E",
        "mail-domain-check=3f7c9a1e5b2d4f6081a3c5e7f9b1d3e5a7c9e1f3b5d7",
        "esign-verification=5e2f8a1c-7b3d-4e9f-a6c0-1d2e3f4a5b6c-verification-0042",
        "dev-domain-verification=Zq8Rt3Vw6Yx1Ab4Cd7Ef0Gh3Ij6Kl9Mn",
        "office=ms40918273 owner=hostmaster@example.com expires=2027-06-30",
        "contact=security@example.com policy=https://example.com/security.txt",
        "_cert-domain-verification=Xk2mP9qR4tV7wY0zB3dF6hJ8kL1nQ5s",
        "social-domain-verification=7r2k9x4m1p6w3t8v5q0z2b7n4c9y1d",
        "payments-verification=a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f6",
    };
    WireWriter w;
    Header(w, 0x81, 0x80, 10, 0, 0);  // QR RD / RA
    Question(w, "example.com", kTypeTXT);
    for (const char* s : kStrings) {
        const size_t r = w.BeginRecord("example.com", kTypeTXT, 300);  // owner: pointer to the question
        w.CharString(s);
        w.EndRecord(r);
    }
    return {"txt10", "ten TXT strings", u"example.com", {kTypeTXT}, w.Wire(), ReportRows({10})};
}

// A signed zone's answer to ANY: an address, its signature and the zone's key, RSA/SHA-256
// with a 2048-bit key (about 620 bytes).
SampleReply Dnssec() {
    WireWriter w;
    Header(w, 0x85, 0x00, 3, 0, 0);  // QR AA RD / no RA
    Question(w, "example.com", kTypeANY);
    size_t r = w.BeginRecord("example.com", kTypeA, 3600);
    w.U8(192), w.U8(0), w.U8(2), w.U8(1);
    w.EndRecord(r);
    r = w.BeginRecord("example.com", kTypeRRSIG, 3600);
    w.U16(kTypeA);          // type covered
    w.U8(8);                // algorithm: RSA/SHA-256
    w.U8(2);                // labels
    w.U32(3600);            // original TTL
    w.U32(1798761600);      // signature expiration
    w.U32(1796083200);      // signature inception
    w.U16(20326);           // key tag
    w.Name("example.com", false);  // signer, never compressed
    w.Bytes(FillerBytes(256, 1));  // signature
    w.EndRecord(r);
    r = w.BeginRecord("example.com", kTypeDNSKEY, 3600);
    w.U16(256);  // flags: zone key
    w.U8(3);     // protocol
    w.U8(8);     // algorithm: RSA/SHA-256
    w.U8(3), w.U8(0x01), w.U8(0x00), w.U8(0x01);  // exponent length, exponent 65537
    w.Bytes(FillerBytes(256, 2));                 // modulus
    w.EndRecord(r);
    // Every field is read: the signature and the key each take one row and five continuation
    // rows of base64.
    return {"dnssec", "A + RRSIG + DNSKEY", u"example.com", {kTypeANY}, w.Wire(), ReportRows({15})};
}

// A signed zone's answer with the newer types: a service binding with its parameters and a CA
// authorization, and in the authority section an NSEC3 with its type bitmap (about 330 bytes).
SampleReply HttpsCaaNsec3() {
    WireWriter w;
    Header(w, 0x85, 0x00, 2, 1, 0);  // QR AA RD / no RA
    Question(w, "example.com", kTypeANY);
    size_t r = w.BeginRecord("example.com", kTypeHTTPS, 300);
    w.U16(1);                       // priority
    w.Name(".", false);             // target: the owner itself
    w.U16(1), w.U16(6);             // alpn: h2, h3
    w.CharString("h2"), w.CharString("h3");
    w.U16(4), w.U16(8);             // ipv4hint: two addresses
    w.U8(192), w.U8(0), w.U8(2), w.U8(1), w.U8(192), w.U8(0), w.U8(2), w.U8(2);
    w.U16(5), w.U16(64);            // ech: a configuration list
    w.Bytes(FillerBytes(64, 3));
    w.U16(6), w.U16(16);            // ipv6hint: one address
    w.U16(0x2001), w.U16(0x0db8), w.U16(0), w.U16(0), w.U16(0), w.U16(0), w.U16(0), w.U16(1);
    w.EndRecord(r);
    r = w.BeginRecord("example.com", kTypeCAA, 3600);
    w.U8(0);                        // flags
    w.CharString("issue");          // tag
    for (char c : std::string_view("ca.example.net; accounturi=https://ca.example.net/acct/1234")) w.U8(static_cast<uint8_t>(c));
    w.EndRecord(r);
    r = w.BeginRecord("2t7b4g4vsa5smi47k61mv5bv1a22bojr.example.com", kTypeNSEC3, 3600);
    w.U8(1), w.U8(0), w.U16(0);     // SHA-1, no opt-out, no extra iterations
    w.U8(0);                        // no salt
    w.U8(20), w.Bytes(FillerBytes(20, 4));  // next hashed owner
    // A NS SOA MX TXT AAAA RRSIG DNSKEY NSEC3PARAM HTTPS, then CAA in window 1
    w.U8(0), w.U8(9), w.U8(0x62), w.U8(0x01), w.U8(0x80), w.U8(0x08), w.U8(0x00), w.U8(0x02), w.U8(0x90);
    w.U8(0x00), w.U8(0x40);
    w.U8(1), w.U8(1), w.U8(0x40);
    w.EndRecord(r);
    return {"https_caa_nsec3", "HTTPS + CAA + NSEC3", u"example.com", {kTypeANY}, w.Wire(), ReportRows({2, 1})};
}

}  // namespace

std::vector<SampleReply> SampleReplies() { return {ACname(), Referral(), TenTxt(), Dnssec(), HttpsCaaNsec3()}; }

}  // namespace vexor::bench
