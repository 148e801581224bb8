#include "wire/canonical_record.h"

#include <span>

#include "wire/canonical_name.h"
#include "wire/record_fields.h"
#include "wire/record_types.h"

namespace vexor {

namespace {

void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// The data's names in canonical form, the other fields as received; false when a name cannot be
// read (the caller then takes the data as received).
bool AppendCanonicalData(const Message& message, const ResourceRecord& record, std::vector<uint8_t>& out) {
    const RecordType* type = FindRecordType(record.type);
    if (type == nullptr || !type->HasNames()) return false;
    const uint8_t* data = message.Data() + record.rdata;
    RecordFields fields;
    if (!SplitRecordData(*type, std::span<const uint8_t>(data, record.rdLength), fields)) return false;
    std::vector<uint8_t> name;
    const size_t start = out.size();
    for (const FieldExtent& field : fields.View()) {
        if (field.kind != FieldKind::Name) {
            out.insert(out.end(), data + field.offset, data + field.offset + field.length);
            continue;
        }
        size_t end = 0;
        if (!ReadCanonicalName(message.Data(), message.Size(), record.rdata + field.offset, name, end)) {
            out.resize(start);
            return false;
        }
        out.insert(out.end(), name.begin(), name.end());
    }
    return true;
}

}  // namespace

std::vector<uint8_t> CanonicalRecordKey(const Message& message, const ResourceRecord& record) {
    std::vector<uint8_t> key;
    size_t end = 0;
    // A parsed record's owner always reads; should it not, its bytes in place still tell it apart.
    if (!ReadCanonicalName(message.Data(), message.Size(), record.owner, key, end))
        key.assign(message.Data() + record.owner, message.Data() + record.rdata);
    AppendU16(key, record.type);
    AppendU16(key, record.klass);
    if (!AppendCanonicalData(message, record, key))
        key.insert(key.end(), message.Data() + record.rdata, message.Data() + record.End());
    return key;
}

}  // namespace vexor
