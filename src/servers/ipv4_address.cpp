#include "servers/ipv4_address.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "present/value_formatting.h"

namespace vexor {

namespace {

// Four groups of one to three decimal digits, each worth 0..255, joined by single dots.
bool DottedQuadShape(std::u16string_view text) {
    if (text.size() < 7 || text.size() > 15) return false;
    size_t p = 0;
    for (int part = 0; part < 4; ++part) {
        if (p >= text.size() || text[p] < u'0' || text[p] > u'9') return false;
        int value = 0;
        int digits = 0;
        while (p < text.size() && text[p] >= u'0' && text[p] <= u'9' && digits < 3) {
            value = value * 10 + (text[p] - u'0');
            ++digits;
            ++p;
        }
        if (part < 3) {
            if (p >= text.size() || text[p] != u'.') return false;
            ++p;
        } else if (p != text.size()) {
            return false;
        }
        if (value > 255) return false;
    }
    return true;
}

}  // namespace

std::optional<in_addr> ParseIPv4(std::u16string_view text) {
    if (!DottedQuadShape(text)) return std::nullopt;
    // Only digits and dots are left, so narrowing is exact.
    const std::string narrow(text.begin(), text.end());
    in_addr out{};
    // inet_aton is the classic parser (a leading 0 means octal); it rejects 08 and 09.
    if (inet_aton(narrow.c_str(), &out) == 0) return std::nullopt;
    return out;
}

bool IsValidIPv4(std::u16string_view text) { return ParseIPv4(text).has_value(); }

std::u16string ServerAddressText(const sockaddr_in& server) { return FormatIPv4(server.sin_addr.s_addr); }

sockaddr_in DnsServerAddress(in_addr address) {
    sockaddr_in out;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(53);
    out.sin_addr = address;
    return out;
}

}  // namespace vexor
