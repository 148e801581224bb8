/*
 * Turns records, RRset names and times into text. RecordText does not lay out record data on its
 * own: it builds a wire message that holds the one record, parses it back and lets the zone writer
 * produce the line, with RrsetName as the fallback when that parse gives no record.
 */
#include "dnssec/record_text.h"

#include <ctime>

#include "dnssec/dnssec_names.h"
#include "present/zone_text.h"
#include "text/text_encoding.h"
#include "wire/message.h"
#include "wire/type_names.h"

namespace vexor {

std::string RecordText(const RrsetRecord& record) {
    // The record alone in a message of its own, so that the report's own layouts write its data.
    std::vector<uint8_t> wire{0, 0, 0x80, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    wire.insert(wire.end(), record.owner.begin(), record.owner.end());
    // Type, class, TTL and data length go in network order, high byte first: a TTL of 3600 becomes
    // 00 00 0E 10. The length has 16 bits, so the data must not exceed 65535 bytes.
    const uint8_t fixed[] = {static_cast<uint8_t>(record.type >> 8),  static_cast<uint8_t>(record.type),
                             static_cast<uint8_t>(record.klass >> 8), static_cast<uint8_t>(record.klass),
                             static_cast<uint8_t>(record.ttl >> 24),  static_cast<uint8_t>(record.ttl >> 16),
                             static_cast<uint8_t>(record.ttl >> 8),   static_cast<uint8_t>(record.ttl),
                             static_cast<uint8_t>(record.rdata.size() >> 8), static_cast<uint8_t>(record.rdata.size())};
    wire.insert(wire.end(), fixed, fixed + sizeof fixed);
    wire.insert(wire.end(), record.rdata.begin(), record.rdata.end());
    Message message;
    if (!ParseMessage(wire.data(), wire.size(), message) || message.Records().empty()) return RrsetName(record.owner, record.type);
    return ZoneRecordLine(message, message.Records()[0]);
}

std::string RrsetName(std::span<const uint8_t> owner, uint16_t type) {
    std::u16string typeName;
    AppendZoneTypeName(typeName, type);
    return WireNameText(owner) + " " + Utf16ToUtf8(typeName);
}

std::string UtcTimeText(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    // A time that the calendar conversion cannot hold comes back as the plain number of seconds.
    if (gmtime_r(&t, &parts) == nullptr) return std::to_string(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace vexor
