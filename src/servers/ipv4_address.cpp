#include "servers/ipv4_address.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

namespace vexor {

bool IsValidIPv4(std::u16string_view text) {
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

in_addr InetAddrOf(std::u16string_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    in_addr out{};
    // inet_aton follows the classic parser (octal and hexadecimal groups).
    if (inet_aton(narrow.c_str(), &out) == 0) out.s_addr = INADDR_NONE;
    return out;
}

sockaddr_in DnsServerAddress(in_addr address) {
    sockaddr_in out;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(53);
    out.sin_addr = address;
    return out;
}

}  // namespace vexor
