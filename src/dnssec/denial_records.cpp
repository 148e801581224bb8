/*
 * Reads the NSEC and NSEC3 records that prove a name or type doesn't exist, and searches them.
 * ReadDenialRecords must run first: it splits a reply's authority records into the vectors that
 * the four lookups scan. NSEC lookups compare names in canonical order, while NSEC3 lookups hash
 * the name and compare hashes. The split records hold pointers and spans into the reply instead of
 * copies.
 */
#include "dnssec/denial_records.h"

#include <string_view>

#include "wire/type_codes.h"

namespace vexor {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Both ends are exclusive: the owner and the next name exist, so neither is covered.
bool Covers(const NsecRecord& nsec, std::span<const uint8_t> name) {
    const int afterOwner = CompareCanonicalNames(nsec.record->owner, name);
    const int beforeNext = CompareCanonicalNames(name, nsec.next);
    if (CompareCanonicalNames(nsec.record->owner, nsec.next) < 0) return afterOwner < 0 && beforeNext < 0;
    // Also reached when owner and next are equal, in a zone with a single NSEC. Nothing here
    // checks that `name` lies in the zone; the caller has to know that.
    return afterOwner < 0;  // the last NSEC of the zone: its next name is the apex
}

bool Covers(const Nsec3Record& nsec3, const std::vector<uint8_t>& hash) {
    if (nsec3.hash < nsec3.next) return nsec3.hash < hash && hash < nsec3.next;
    // With hash F0.. and next 10.., F8.. and 05.. are covered but 80.. is not. If both are equal,
    // everything but that hash is covered.
    return hash > nsec3.hash || hash < nsec3.next;  // the last: it wraps
}

// Hashes with the record's own salt and iterations, as records in one reply may differ. The
// lookups thus compute a hash for each record they try.
std::vector<uint8_t> HashOf(const Nsec3Record& params, std::span<const uint8_t> name) {
    return Nsec3Hash(name, params.algorithm, params.iterations, params.salt);
}

bool SplitNsec(const RrsetRecord& rec, NsecRecord& n) {
    n.record = &rec;
    size_t pos = 0;
    while (pos < rec.rdata.size() && rec.rdata[pos] != 0 && rec.rdata[pos] < 64) pos += 1 + rec.rdata[pos];
    // The walk also stops at a length byte of 64 or more and at the end of the data; only a stop
    // on the root's zero is a complete name.
    if (pos >= rec.rdata.size() || rec.rdata[pos] != 0) return false;
    n.next.assign(rec.rdata.begin(), rec.rdata.begin() + static_cast<long>(pos) + 1);
    // Length bytes are below 64 and 'A' is 65, so lowering every byte leaves them alone.
    for (uint8_t& b : n.next)
        if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b + 32);
    n.bitmap = std::span<const uint8_t>(rec.rdata).subspan(pos + 1);
    return true;
}

bool SplitNsec3(const WireName& zone, const RrsetRecord& rec, Nsec3Record& n) {
    const auto labels = NameLabelsOf(rec.owner);
    // The owner minus its first label must be the zone, byte for byte, so both need the same
    // letter case. The root has no label to hold a hash.
    if (labels.empty() || NameSuffix(rec.owner, static_cast<int>(labels.size()) - 1) != zone) return false;
    n.record = &rec;
    if (!DecodeBase32Hex(std::string_view(reinterpret_cast<const char*>(labels[0].data()), labels[0].size()), n.hash))
        return false;
    const std::vector<uint8_t>& d = rec.rdata;
    if (d.size() < 5) return false;
    n.algorithm = d[0];
    n.flags = d[1];
    n.iterations = U16(&d[2]);
    size_t pos = 4;
    const size_t saltLength = d[pos++];
    // The added 1 is the hash length byte after the salt. With a 4-byte salt at offsets 5 to 8,
    // that byte is at 9, a 20-byte hash fills 10 to 29 and the bitmap starts at 30.
    if (pos + saltLength + 1 > d.size()) return false;
    n.salt.assign(d.begin() + static_cast<long>(pos), d.begin() + static_cast<long>(pos + saltLength));
    pos += saltLength;
    const size_t hashLength = d[pos++];
    if (pos + hashLength > d.size()) return false;
    n.next.assign(d.begin() + static_cast<long>(pos), d.begin() + static_cast<long>(pos + hashLength));
    n.bitmap = std::span<const uint8_t>(d).subspan(pos + hashLength);
    return true;
}

}  // namespace

// Adds to the vectors without clearing them.
void ReadDenialRecords(const WireName& zone, const ValidationReply& reply, std::vector<NsecRecord>& nsecs,
                       std::vector<Nsec3Record>& nsec3s) {
    for (const ReplyRecord& r : reply.records) {
        if (r.section != MessageSection::Authority || !NameIsBelowOrEqual(r.record.owner, zone)) continue;
        if (r.record.type == kTypeNsec) {
            NsecRecord n;
            if (SplitNsec(r.record, n)) nsecs.push_back(std::move(n));
        } else if (r.record.type == kTypeNsec3) {
            Nsec3Record n;
            if (SplitNsec3(zone, r.record, n)) nsec3s.push_back(std::move(n));
        }
    }
}

// The result points into `nsecs`, so adding to the vector may invalidate it; the same holds for
// the other lookups.
const NsecRecord* NsecAt(const std::vector<NsecRecord>& nsecs, std::span<const uint8_t> name) {
    for (const NsecRecord& n : nsecs)
        if (CompareCanonicalNames(n.record->owner, name) == 0) return &n;
    return nullptr;
}

const NsecRecord* NsecCovering(const std::vector<NsecRecord>& nsecs, std::span<const uint8_t> name) {
    for (const NsecRecord& n : nsecs)
        if (Covers(n, name)) return &n;
    return nullptr;
}

const Nsec3Record* Nsec3Matching(const std::vector<Nsec3Record>& nsec3s, std::span<const uint8_t> name) {
    for (const Nsec3Record& n : nsec3s)
        if (n.hash == HashOf(n, name)) return &n;
    return nullptr;
}

const Nsec3Record* Nsec3Covering(const std::vector<Nsec3Record>& nsec3s, std::span<const uint8_t> name) {
    for (const Nsec3Record& n : nsec3s)
        if (Covers(n, HashOf(n, name))) return &n;
    return nullptr;
}

}  // namespace vexor
