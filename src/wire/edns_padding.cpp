/*
 * Works out the padded size first, so every refusal comes before the message is touched, then
 * appends the OPT record field by field and raises the header's additional count last.
 */
#include "wire/edns_padding.h"
#include "wire/type_codes.h"

namespace vexor {

namespace {
constexpr size_t kHeaderSize = 12;
constexpr size_t kOptFixedSize = 11;    // owner, TYPE, CLASS, TTL, RDLENGTH
constexpr size_t kOptionHeaderSize = 4;  // OPTION-CODE, OPTION-LENGTH
constexpr size_t kMaxMessage = 65535;
constexpr uint16_t kFlagDnssecOk = 0x8000;

void Put16(std::vector<uint8_t>& out, size_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}
}  // namespace

bool AppendPaddedOptRecord(std::vector<uint8_t>& message, uint16_t payloadSize, bool dnssecOk, size_t block) {
    if (message.size() < kHeaderSize || block == 0) return false;
    const uint16_t additional = static_cast<uint16_t>(message[10] << 8 | message[11]);
    // One more would wrap the 16-bit count to 0.
    if (additional == 0xFFFF) return false;
    const size_t unpadded = message.size() + kOptFixedSize + kOptionHeaderSize;
    // The outer modulo turns a whole block into none: with `block` 128, a 40-byte message gives 55
    // unpadded and 73 of padding, a 113-byte one 128 and 0.
    const size_t padding = (block - unpadded % block) % block;
    // This limit also keeps both lengths written below within 16 bits.
    if (unpadded + padding > kMaxMessage) return false;

    message.reserve(unpadded + padding);
    message.push_back(0x00);  // owner: the root
    Put16(message, kTypeOpt);
    Put16(message, payloadSize);  // CLASS: the UDP payload size
    message.push_back(0x00);      // extended RCODE
    message.push_back(0x00);      // version
    Put16(message, dnssecOk ? kFlagDnssecOk : 0);
    // Counts the option's own header too: 77 for 73 bytes of padding.
    Put16(message, kOptionHeaderSize + padding);  // RDLENGTH: the one option
    Put16(message, kEdnsPaddingOption);
    Put16(message, padding);
    message.insert(message.end(), padding, 0x00);  // RFC 7830: the padding octets are zero
    message[10] = static_cast<uint8_t>((additional + 1) >> 8);
    message[11] = static_cast<uint8_t>(additional + 1);
    return true;
}

}  // namespace vexor
