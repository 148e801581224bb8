/*
 * Builds the exact bytes that a DNSSEC signature covers. Records start as slices of a parsed
 * message: ReadRrsetRecord copies them out with names uncompressed, since a compression pointer
 * means nothing without its message. ParseRrsig splits the signature record, and RrsigSignedData
 * joins its fields with the set's records, which it lowers through CanonicalRecordData, sorts and
 * strips of duplicates. A single differing byte makes verification fail, so byte order, letter
 * case and record order all matter here.
 */
#include "dnssec/canonical_rrset.h"

#include <algorithm>

#include "wire/canonical_name.h"
#include "wire/record_fields.h"
#include "wire/record_types.h"

namespace vexor {

namespace {

// Network byte order, high byte first: 300 is written as 0x01 0x2C.
void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    AppendU16(out, static_cast<uint16_t>(value >> 16));
    AppendU16(out, static_cast<uint16_t>(value));
}

// Reads two bytes without a bounds check, as U32 reads four; the caller must have checked the
// length.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t U32(const uint8_t* p) { return uint32_t{U16(p)} << 16 | U16(p + 2); }

// The length of the uncompressed wire name at the start of `data`, or 0 when it is compressed,
// runs past the data or is longer than 255 bytes.
size_t UncompressedNameLength(std::span<const uint8_t> data) {
    size_t pos = 0;
    while (pos < data.size() && pos < 255) {
        const uint8_t b = data[pos];
        if (b == 0) return pos + 1;
        // A label has at most 63 bytes. Larger values have one of the top two bits set, which
        // marks a compression pointer or another label type.
        if (b >= 64) return 0;
        // Steps over the length byte and its label: from a 3 before "www" to the byte 4 further
        // on.
        pos += 1 + b;
    }
    return 0;
}

// An uncompressed wire name in lower case; false when it is not exactly one well-formed name.
bool LowerName(std::span<const uint8_t> name, std::vector<uint8_t>& out) {
    // Comparing with the whole size rejects compressed names and trailing bytes before
    // ReadCanonicalName could follow a pointer.
    if (UncompressedNameLength(name) != name.size()) return false;
    size_t end = 0;
    return ReadCanonicalName(name.data(), name.size(), 0, out, end) && end == name.size();
}

// A record's data with each of its names as `nameOf` gives it (from the field where it lies).
template <class NameOf>
bool RebuildData(const RecordType& type, std::span<const uint8_t> rdata, std::vector<uint8_t>& out, NameOf nameOf) {
    // Appends to `out` without clearing it, and a failure halfway leaves the fields already
    // copied. Both callers therefore clear `out` before they fall back to the raw data.
    RecordFields fields;
    if (!SplitRecordData(type, rdata, fields)) return false;
    // One buffer serves every name field, so `nameOf` has to replace its content, not add to it.
    std::vector<uint8_t> name;
    for (const FieldExtent& field : fields.View()) {
        if (field.kind != FieldKind::Name) {
            out.insert(out.end(), rdata.begin() + field.offset, rdata.begin() + field.offset + field.length);
            continue;
        }
        if (!nameOf(field, name)) return false;
        out.insert(out.end(), name.begin(), name.end());
    }
    return true;
}

// Holds just the data because owner, type, class and TTL are written alike for each record of a
// set, so the data alone decides order and equality.
struct SignedRecord {
    std::vector<uint8_t> data;  // canonical record data, the sort key
};

}  // namespace

// An unreadable owner is what makes this fail. Trouble inside the record data ends in the raw copy
// at the bottom, with a true result.
bool ReadRrsetRecord(const Message& message, const ResourceRecord& record, RrsetRecord& out) {
    size_t end = 0;
    if (!ReadCanonicalName(message.Data(), message.Size(), record.owner, out.owner, end)) return false;
    out.type = record.type;
    out.klass = record.klass;
    out.ttl = record.ttl;
    out.rdata.clear();
    const std::span<const uint8_t> rdata(message.Data() + record.rdata, record.rdLength);
    const RecordType* type = FindRecordType(record.type);
    if (type != nullptr && type->HasNames() && type->NamesLowerCased()) {
        const bool read = RebuildData(*type, rdata, out.rdata, [&](const FieldExtent& field, std::vector<uint8_t>& name) {
            size_t nameEnd = 0;
            // Reads from the whole message, not from `rdata`, because a pointer counts from the
            // message's start. The field's offset counts from the record data, hence the sum.
            return ReadCanonicalName(message.Data(), message.Size(), record.rdata + field.offset, name, nameEnd);
        });
        if (read) return true;
        // Data that does not split as its layout gives holds no name we could read: as received.
        out.rdata.clear();
    }
    // Also the path for types without a layout row, without names, or whose names keep their case.
    out.rdata.assign(rdata.begin(), rdata.end());
    return true;
}

// Works without the message, so it can't follow pointers. `rdata` must not be a view into `out`,
// which is cleared before it is read.
bool CanonicalRecordData(uint16_t type, std::span<const uint8_t> rdata, std::vector<uint8_t>& out) {
    out.clear();
    const RecordType* row = FindRecordType(type);
    if (row != nullptr && row->HasNames() && row->NamesLowerCased()) {
        // RebuildData gives one false for several causes. This flag singles out a compressed name,
        // which fails the call, from data that doesn't fit its layout, which is copied as it is.
        bool compressed = false;
        const bool rebuilt = RebuildData(*row, rdata, out, [&](const FieldExtent& field, std::vector<uint8_t>& name) {
            if (field.compressed) {
                compressed = true;
                return false;
            }
            return LowerName(rdata.subspan(field.offset, field.length), name);
        });
        if (rebuilt) return true;
        if (compressed) return false;
        out.clear();
    }
    out.assign(rdata.begin(), rdata.end());
    return true;
}

bool ParseRrsig(std::span<const uint8_t> rdata, RrsigFields& out) {
    // The fixed fields: 2 for the type, 1 for the algorithm, 1 for the labels, three times 4 for
    // the TTL and the two times, 2 for the key tag.
    constexpr size_t kFixed = 18;
    // The extra byte is the shortest possible signer name, the root's single zero.
    if (rdata.size() < kFixed + 1) return false;
    const uint8_t* p = rdata.data();
    out.typeCovered = U16(p);
    out.algorithm = p[2];
    out.labels = p[3];
    out.originalTtl = U32(p + 4);
    out.expiration = U32(p + 8);
    out.inception = U32(p + 12);
    out.keyTag = U16(p + 16);
    const size_t nameLength = UncompressedNameLength(rdata.subspan(kFixed));
    if (nameLength == 0) return false;
    out.signer.assign(p + kFixed, p + kFixed + nameLength);
    // The signature has no length of its own and takes what is left, possibly nothing. With a
    // 6-byte signer name it starts at offset 24.
    out.signature.assign(p + kFixed + nameLength, p + rdata.size());
    return true;
}

int CountSignedLabels(std::span<const uint8_t> name) {
    if (UncompressedNameLength(name) != name.size()) return -1;
    int labels = 0;
    for (size_t pos = 0; name[pos] != 0; pos += 1 + name[pos]) ++labels;
    if (labels > 0 && name[0] == 1 && name[1] == '*') --labels;
    return labels;
}

// A false return can leave the start of the data in `out`, so callers must go by the result.
bool RrsigSignedData(const RrsigFields& rrsig, std::span<const RrsetRecord> rrset, std::vector<uint8_t>& out) {
    out.clear();
    if (rrset.empty()) return false;
    std::vector<uint8_t> signer;
    if (!LowerName(rrsig.signer, signer)) return false;
    // These fields repeat the 18 fixed bytes in the order ParseRrsig reads them; the signer
    // follows in lower case, whatever case it arrived in.
    AppendU16(out, rrsig.typeCovered);
    out.push_back(rrsig.algorithm);
    out.push_back(rrsig.labels);
    AppendU32(out, rrsig.originalTtl);
    AppendU32(out, rrsig.expiration);
    AppendU32(out, rrsig.inception);
    AppendU16(out, rrsig.keyTag);
    out.insert(out.end(), signer.begin(), signer.end());

    // Every record shares the owner, class and type; the first one's stand for all.
    std::vector<uint8_t> owner;
    if (!LowerName(rrset[0].owner, owner)) return false;
    const int labels = CountSignedLabels(owner);
    // A signature can't claim more labels than the owner has. Fewer is the wildcard case handled
    // below.
    if (labels < rrsig.labels) return false;
    std::vector<SignedRecord> records;
    records.reserve(rrset.size());
    std::vector<uint8_t> other;
    for (const RrsetRecord& record : rrset) {
        if (record.type != rrsig.typeCovered || record.klass != rrset[0].klass) return false;
        // Both owners are lowered first, so records that differ only in the owner's letter case
        // still form one set.
        if (!LowerName(record.owner, other) || other != owner) return false;
        SignedRecord& signedRecord = records.emplace_back();
        if (!CanonicalRecordData(record.type, record.rdata, signedRecord.data)) return false;
        // The length is written below as 16 bits, and a larger size would be cut off by the cast.
        if (signedRecord.data.size() > 0xFFFF) return false;
    }
    if (labels > rrsig.labels) {
        // A wildcard's expansion: keep the rightmost `labels` labels behind "*".
        size_t pos = 0;
        // Each step drops one label from the left. For "a.b.example.test." with a labels field of
        // 2, two steps of 2 bytes bring `pos` to 4, and the owner becomes "*.example.test.".
        for (int skip = labels - rrsig.labels; skip > 0; --skip) pos += 1 + owner[pos];
        std::vector<uint8_t> wildcard{1, '*'};
        wildcard.insert(wildcard.end(), owner.begin() + static_cast<std::ptrdiff_t>(pos), owner.end());
        owner = std::move(wildcard);
    }
    // Canonical order: the data as left-justified octet strings, a missing octet before any.
    std::sort(records.begin(), records.end(), [](const SignedRecord& a, const SignedRecord& b) { return a.data < b.data; });
    // std::unique drops only equal neighbours, so this must come after the sort.
    records.erase(std::unique(records.begin(), records.end(), [](const SignedRecord& a, const SignedRecord& b) { return a.data == b.data; }),
                  records.end());
    for (const SignedRecord& record : records) {
        out.insert(out.end(), owner.begin(), owner.end());
        AppendU16(out, rrsig.typeCovered);
        AppendU16(out, rrset[0].klass);
        // The TTL from the signature, not the record's own, which a cache may have counted down
        // since signing.
        AppendU32(out, rrsig.originalTtl);
        AppendU16(out, static_cast<uint16_t>(record.data.size()));
        out.insert(out.end(), record.data.begin(), record.data.end());
    }
    return true;
}

}  // namespace vexor
