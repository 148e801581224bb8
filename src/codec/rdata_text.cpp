#include "codec/rdata_text.h"

#include <arpa/inet.h>

#include "output/decimal.h"

namespace vexor {

namespace {

void AppendEscaped(std::u16string& out, const uint8_t* bytes, size_t count, bool quoted) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        const bool special = b == '"' || b == '\\' ||
                             (!quoted && (b == ' ' || b == ';' || b == '(' || b == ')'));
        if (b == '<' || b < 0x20 || b > 0x7E || (special && b == ' ')) {
            out.push_back(u'\\');
            AppendDecimal(out, b, 3, true);
        } else if (special) {
            out.push_back(u'\\');
            out.push_back(static_cast<char16_t>(b));
        } else {
            out.push_back(static_cast<char16_t>(b));
        }
    }
}

}  // namespace

void AppendQuotedText(std::u16string& out, const uint8_t* bytes, size_t count) {
    out.push_back(u'"');
    AppendEscaped(out, bytes, count, true);
    out.push_back(u'"');
}

void AppendBareText(std::u16string& out, const uint8_t* bytes, size_t count) { AppendEscaped(out, bytes, count, false); }

void AppendZoneIPv6(std::u16string& out, const uint8_t bytes[16]) {
    char text[INET6_ADDRSTRLEN];
    if (inet_ntop(AF_INET6, bytes, text, sizeof text) == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<char16_t>(*p));
}

void AppendDecimal64(std::u16string& out, uint64_t value) {
    if (value <= 0xFFFFFFFFu) {
        AppendDecimal(out, static_cast<uint32_t>(value));
        return;
    }
    char16_t digits[20];
    size_t n = 0;
    while (value > 0) {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    }
    while (n > 0) out.push_back(digits[--n]);
}

}  // namespace vexor
