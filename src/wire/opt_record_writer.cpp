#include "wire/opt_record_writer.h"

#include <cstddef>

#include "wire/wire_reader.h"
#include "wire/wire_writer.h"
#include "wire/type_codes.h"

namespace vexor {

namespace {
constexpr size_t kArCountAt = 10;  // ARCOUNT's place in the header
constexpr uint16_t kFlagDnssecOk = 0x8000;
}  // namespace

bool AppendOptRecord(std::vector<uint8_t>& message, uint16_t payloadSize, bool dnssecOk) {
    WireReader header(message.data(), message.size());
    const uint16_t additional = header.U16(kArCountAt);
    if (header.Failed() || additional == 0xFFFF) return false;  // no whole header, or the count is full
    const size_t before = message.size();
    WireWriter w(message);
    w.U8(0);                 // owner: the root
    w.U16(kTypeOpt);         // TYPE
    w.U16(payloadSize);      // CLASS: the payload size
    w.U8(0);                 // extended RCODE
    w.U8(0);                 // version
    w.U16(dnssecOk ? kFlagDnssecOk : 0);  // DO and the zero bits
    w.U16(0);                // RDLENGTH: no options
    w.SetU16(kArCountAt, static_cast<uint16_t>(additional + 1));
    if (w.Failed()) {
        message.resize(before);  // as it was
        return false;
    }
    return true;
}

}  // namespace vexor
