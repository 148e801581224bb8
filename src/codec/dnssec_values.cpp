#include "codec/dnssec_values.h"

#include "output/decimal.h"
#include "output/text_tail.h"

namespace vexor {

const char16_t* DnssecAlgorithmName(uint8_t algorithm) {
    switch (algorithm) {
    case 1: return u"RSAMD5";
    case 2: return u"DH";
    case 3: return u"DSA";
    case 5: return u"RSASHA1";
    case 6: return u"DSA-NSEC3-SHA1";
    case 7: return u"RSASHA1-NSEC3-SHA1";
    case 8: return u"RSASHA256";
    case 10: return u"RSASHA512";
    case 12: return u"ECC-GOST";
    case 13: return u"ECDSAP256SHA256";
    case 14: return u"ECDSAP384SHA384";
    case 15: return u"ED25519";
    case 16: return u"ED448";
    case 17: return u"SM2SM3";
    case 23: return u"ECC-GOST12";
    case 252: return u"INDIRECT";
    case 253: return u"PRIVATEDNS";
    case 254: return u"PRIVATEOID";
    default: return nullptr;
    }
}

uint16_t KeyTag(const uint8_t* rdata, size_t length) {
    if (length >= 4 && rdata[3] == 1) {
        // RSA/MD5 keys: the second-to-last and third-to-last octets of the modulus.
        return length >= 7 ? static_cast<uint16_t>(rdata[length - 3] << 8 | rdata[length - 2]) : 0;
    }
    // The data as 16-bit words, summed; an odd last byte is the high half of a word.
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 2 <= length; i += 2) sum += static_cast<uint32_t>(rdata[i]) << 8 | rdata[i + 1];
    if (i < length) sum += static_cast<uint32_t>(rdata[i]) << 8;
    sum += (sum >> 16) & 0xFFFF;
    return static_cast<uint16_t>(sum & 0xFFFF);
}

void AppendSignatureTime(std::u16string& out, uint32_t seconds) {
    // Civil date from a day count (proleptic Gregorian calendar, days since 1970-01-01).
    const uint32_t days = seconds / 86400;
    const uint32_t rest = seconds % 86400;
    const uint32_t z = days + 719468;
    const uint32_t era = z / 146097;
    const uint32_t doe = z - era * 146097;
    const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const uint32_t mp = (5 * doy + 2) / 153;
    const uint32_t day = doy - (153 * mp + 2) / 5 + 1;
    const uint32_t month = mp < 10 ? mp + 3 : mp - 9;
    const uint32_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // YYYYMMDDHHmmSS: year 2106 at most, so always fourteen digits.
    TextTail text(out, 14);
    char16_t*& p = text.At();
    auto two = [&](uint32_t v) {
        *p++ = static_cast<char16_t>(u'0' + v / 10);
        *p++ = static_cast<char16_t>(u'0' + v % 10);
    };
    two(year / 100);
    two(year % 100);
    two(month);
    two(day);
    two(rest / 3600);
    two(rest % 3600 / 60);
    two(rest % 60);
}

}  // namespace vexor
