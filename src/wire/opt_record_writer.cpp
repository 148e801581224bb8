#include "wire/opt_record_writer.h"

#include <cstddef>

namespace vexor {

namespace {
constexpr size_t kHeaderSize = 12;
constexpr uint16_t kTypeOpt = 41;
constexpr uint16_t kFlagDnssecOk = 0x8000;
}  // namespace

bool AppendOptRecord(std::vector<uint8_t>& message, uint16_t payloadSize, bool dnssecOk) {
    if (message.size() < kHeaderSize) return false;
    const uint16_t additional = static_cast<uint16_t>(message[10] << 8 | message[11]);
    if (additional == 0xFFFF) return false;
    const uint16_t flags = dnssecOk ? kFlagDnssecOk : 0;
    const uint8_t record[] = {
        0x00,                                                                          // owner: the root
        kTypeOpt >> 8, kTypeOpt & 0xFF,                                                // TYPE
        static_cast<uint8_t>(payloadSize >> 8), static_cast<uint8_t>(payloadSize),     // CLASS: payload size
        0x00,                                                                          // extended RCODE
        0x00,                                                                          // version
        static_cast<uint8_t>(flags >> 8), static_cast<uint8_t>(flags),                 // DO and zero bits
        0x00, 0x00,                                                                    // RDLENGTH: no options
    };
    message.insert(message.end(), record, record + sizeof record);
    message[10] = static_cast<uint8_t>((additional + 1) >> 8);
    message[11] = static_cast<uint8_t>(additional + 1);
    return true;
}

}  // namespace vexor
