/*
 * Writes addresses, durations, hex dumps and protocol names as text. The Append templates do the
 * work on a caller's text of either type, adding at its end; the Format functions and ProtocolName
 * wrap them for callers that want a fresh UTF-16 string. Addresses are assembled in a small local
 * buffer first and appended in one go.
 */
#include "present/value_formatting.h"

#include <cstring>

#include "text/decimal.h"
#include "text/text_out.h"

namespace vexor {

template <typename S>
void AppendIPv4(S& out, const uint8_t bytes[4]) {
    using C = typename S::value_type;
    // Four numbers of up to three digits and three dots take at most 15 characters.
    C text[16];
    C* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) *p++ = '.';
        p = WriteDecimal(p, bytes[i]);
    }
    out.append(text, static_cast<size_t>(p - text));
}

template <typename S>
void AppendIPv6(S& out, const uint8_t bytes[16]) {
    using C = typename S::value_type;
    static constexpr char kHex[] = "0123456789abcdef";
    unsigned groups[8];
    for (int g = 0; g < 8; ++g) groups[g] = static_cast<unsigned>(bytes[2 * g]) << 8 | bytes[2 * g + 1];
    // The longest run of two or more zero groups is written "::" (the first of equal runs).
    int runStart = -1;
    // Starting at 1 makes the strict comparison below pass over a lone zero group and keep the
    // earlier of two equal runs: 2001:db8:0:0:1:0:0:1 becomes 2001:db8::1:0:0:1.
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
    C text[48];
    C* p = text;
    // The last two groups of a mapped address are left to AppendIPv4, which reads them as bytes 12
    // to 15: ::ffff:192.0.2.1.
    const int hexGroups = mapped ? 6 : 8;
    for (int g = 0; g < hexGroups; ++g) {
        if (g == runStart) {
            *p++ = ':';
            *p++ = ':';
            // Stops on the run's last group; the loop's own increment then moves past it.
            g += runLength - 1;
            continue;
        }
        // The group right after the run gets no colon, as "::" already ends in one. With no run
        // the sum is -1 + 1 = 0, so no later group loses its colon.
        if (g > 0 && g != runStart + runLength) *p++ = ':';
        const unsigned value = groups[g];
        // Skips leading zero digits but stops at the last one, so 0x0db8 gives db8 and a zero
        // group outside the run still gives 0.
        int shift = 12;
        while (shift > 0 && (value >> shift) == 0) shift -= 4;
        for (; shift >= 0; shift -= 4) *p++ = static_cast<C>(kHex[(value >> shift) & 0xF]);
    }
    out.append(text, static_cast<size_t>(p - text));
    if (mapped) {
        out.push_back(':');
        AppendIPv4(out, bytes + 12);
    }
}

// Units that are zero are left out: 3605 seconds give "1h, 5s". Zero itself would leave nothing,
// so it is written as a plain 0 without a unit.
template <typename S>
void AppendDuration(S& out, uint32_t seconds) {
    if (seconds == 0) {
        out.push_back('0');
        return;
    }
    const uint32_t parts[4] = {seconds / 86400, seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60};
    static constexpr char kUnits[4] = {'d', 'h', 'm', 's'};
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        if (parts[i] == 0) continue;
        if (!first) Put(out, ", "_text);
        AppendDecimal(out, parts[i]);
        out.push_back(kUnits[i]);
        first = false;
    }
}

// Shows at most 128 bytes and says so when there are more.
template <typename S>
void AppendHexDump(S& out, const uint8_t* bytes, uint16_t count) {
    using C = typename S::value_type;
    static constexpr char kHex[] = "0123456789ABCDEF";
    const size_t shown = count > 128 ? 128 : count;
    // With no bytes the size below, shown * 3 - 1, would wrap around.
    if (shown > 0) {
        const size_t start = out.size();
        // Two digits per byte and a blank between neighbours: 3 bytes take 8 characters, filled in
        // place.
        out.resize(start + shown * 3 - 1);
        C* p = out.data() + start;
        for (size_t i = 0; i < shown; ++i) {
            if (i > 0) *p++ = ' ';
            *p++ = static_cast<C>(kHex[bytes[i] >> 4]);
            *p++ = static_cast<C>(kHex[bytes[i] & 0xF]);
        }
    }
    if (count > 128) Put(out, " <...too long>"_text);
}

// A number without a name here is written in decimal, so 47 gives "47".
template <typename S>
void AppendProtocolName(S& out, uint8_t protocol) {
    switch (protocol) {
    case 1: Put(out, "ICMP"_text); break;
    case 2: Put(out, "IGMP"_text); break;
    case 6: Put(out, "TCP"_text); break;
    case 17: Put(out, "UDP"_text); break;
    default: AppendDecimal(out, protocol); break;
    }
}

// One list of instantiations for both text types; a new template in this file needs a line here to
// be usable from other sources.
#define VEXOR_VALUE_FORMATTING(S)                                  \
    template void AppendIPv4(S&, const uint8_t[4]);                \
    template void AppendIPv6(S&, const uint8_t[16]);               \
    template void AppendDuration(S&, uint32_t);                    \
    template void AppendHexDump(S&, const uint8_t*, uint16_t);     \
    template void AppendProtocolName(S&, uint8_t);
VEXOR_VALUE_FORMATTING(std::u16string)
VEXOR_VALUE_FORMATTING(Utf8Text)
#undef VEXOR_VALUE_FORMATTING

std::u16string FormatIPv4(uint32_t address) {
    uint8_t bytes[4];
    // Takes the bytes in memory order, so the address must be in network byte order: the byte at
    // the lowest address is printed first.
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
