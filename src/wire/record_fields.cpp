#include "wire/record_fields.h"

namespace vexor {

namespace {

struct Collect {
    RecordFields& out;
    template <FieldKind>
    bool Field(const FieldExtent& field) {
        out.fields[out.count++] = field;  // at most one extent per field of the layout
        return true;
    }
};

}  // namespace

bool SplitRecordData(const RecordType& type, std::span<const uint8_t> data, RecordFields& out) {
    out.count = 0;
    if (!type.HasLayout() || data.size() > 0xFFFF) return false;
    Collect collect{out};
    const bool ok = WalkRecordFields(type.fields, data.data(), data.size(), collect);
    if (!ok) out.count = 0;
    return ok;
}

}  // namespace vexor
