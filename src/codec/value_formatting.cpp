#include "codec/value_formatting.h"

#include <cstring>

#include "output/format.h"

namespace vexor {

void AppendIPv4(std::u16string& out, const uint8_t bytes[4]) {
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out.push_back(u'.');
        AppendDecimal(out, bytes[i]);
    }
}

void AppendIPv6(std::u16string& out, const uint8_t bytes[16]) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    for (int g = 0; g < 8; ++g) {
        const unsigned value = static_cast<unsigned>(bytes[2 * g]) << 8 | bytes[2 * g + 1];
        if (value != 0) {
            bool started = false;
            for (int shift = 12; shift >= 0; shift -= 4) {
                const unsigned digit = (value >> shift) & 0xF;
                if (digit != 0 || started) {
                    out.push_back(kHex[digit]);
                    started = true;
                }
            }
        }
        if (g < 7) out.push_back(u':');
    }
}

void AppendDuration(std::u16string& out, uint32_t seconds) {
    if (seconds == 0) {
        out.push_back(u'0');
        return;
    }
    const uint32_t parts[4] = {seconds / 86400, seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60};
    static constexpr char16_t kUnits[4] = {u'd', u'h', u'm', u's'};
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        if (parts[i] == 0) continue;
        if (!first) out.append(u", ");
        AppendDecimal(out, parts[i]);
        out.push_back(kUnits[i]);
        first = false;
    }
}

void AppendHexDump(std::u16string& out, const uint8_t* bytes, uint16_t count) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const size_t shown = count > 128 ? 128 : count;
    for (size_t i = 0; i < shown; ++i) {
        if (i > 0) out.push_back(u' ');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0xF]);
    }
    if (count > 128) out.append(u" <...too long>");
}

void AppendProtocolName(std::u16string& out, uint8_t protocol) {
    switch (protocol) {
    case 1: out.append(u"ICMP"); break;
    case 2: out.append(u"IGMP"); break;
    case 6: out.append(u"TCP"); break;
    case 17: out.append(u"UDP"); break;
    default: AppendDecimal(out, protocol); break;
    }
}

std::u16string FormatIPv4(uint32_t address) {
    uint8_t bytes[4];
    std::memcpy(bytes, &address, 4);
    std::u16string out;
    AppendIPv4(out, bytes);
    return out;
}

std::u16string FormatIPv6(const uint8_t bytes[16]) {
    std::u16string out;
    AppendIPv6(out, bytes);
    return out;
}

std::u16string FormatDuration(uint32_t seconds) {
    std::u16string out;
    AppendDuration(out, seconds);
    return out;
}

std::u16string FormatHexDump(const uint8_t* bytes, uint16_t count) {
    std::u16string out;
    AppendHexDump(out, bytes, count);
    return out;
}

std::u16string ProtocolName(uint8_t protocol) {
    std::u16string out;
    AppendProtocolName(out, protocol);
    return out;
}

}  // namespace vexor
