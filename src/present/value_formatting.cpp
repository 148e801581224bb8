#include "present/value_formatting.h"

#include <cstring>

#include "text/decimal.h"

namespace vexor {

void AppendIPv4(std::u16string& out, const uint8_t bytes[4]) {
    char16_t text[16];
    char16_t* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) *p++ = u'.';
        p = WriteDecimal(p, bytes[i]);
    }
    out.append(text, static_cast<size_t>(p - text));
}

void AppendIPv6(std::u16string& out, const uint8_t bytes[16]) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    unsigned groups[8];
    for (int g = 0; g < 8; ++g) groups[g] = static_cast<unsigned>(bytes[2 * g]) << 8 | bytes[2 * g + 1];
    // The longest run of two or more zero groups is written "::" (the first of equal runs).
    int runStart = -1;
    int runLength = 1;
    for (int g = 0; g < 8;) {
        if (groups[g] != 0) {
            ++g;
            continue;
        }
        int end = g;
        while (end < 8 && groups[end] == 0) ++end;
        if (end - g > runLength) {
            runStart = g;
            runLength = end - g;
        }
        g = end;
    }
    // An IPv4-mapped address keeps its IPv4 part in dotted form.
    const bool mapped = runStart == 0 && runLength == 5 && groups[5] == 0xFFFF;
    char16_t text[48];
    char16_t* p = text;
    const int hexGroups = mapped ? 6 : 8;
    for (int g = 0; g < hexGroups; ++g) {
        if (g == runStart) {
            *p++ = u':';
            *p++ = u':';
            g += runLength - 1;
            continue;
        }
        if (g > 0 && g != runStart + runLength) *p++ = u':';
        const unsigned value = groups[g];
        int shift = 12;
        while (shift > 0 && (value >> shift) == 0) shift -= 4;
        for (; shift >= 0; shift -= 4) *p++ = kHex[(value >> shift) & 0xF];
    }
    out.append(text, static_cast<size_t>(p - text));
    if (mapped) {
        out.push_back(u':');
        AppendIPv4(out, bytes + 12);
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
    if (shown > 0) {
        const size_t start = out.size();
        out.resize(start + shown * 3 - 1);
        char16_t* p = out.data() + start;
        for (size_t i = 0; i < shown; ++i) {
            if (i > 0) *p++ = u' ';
            *p++ = kHex[bytes[i] >> 4];
            *p++ = kHex[bytes[i] & 0xF];
        }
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
