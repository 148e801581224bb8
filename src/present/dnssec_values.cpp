#include "present/dnssec_values.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/decimal.h"
#include "text/text_tail.h"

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
    // The data as 16-bit words, summed; an odd last byte is the high half of a word. The bytes at
    // even places (high halves) and at odd places are summed apart, eight at a time on a
    // little-endian host: a key is hundreds of bytes, shown for every key of an answer.
    uint64_t high = 0;
    uint64_t low = 0;
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
        auto lanesTotal = [](uint64_t v) { return (v & 0xFFFF) + (v >> 16 & 0xFFFF) + (v >> 32 & 0xFFFF) + (v >> 48); };
        while (length - i >= 8) {
            // At most 256 steps before the 16-bit lanes are emptied, so that none overflows.
            const size_t steps = std::min<size_t>((length - i) / 8, 256);
            uint64_t even = 0;
            uint64_t odd = 0;
            for (size_t k = 0; k < steps; ++k, i += 8) {
                uint64_t x;
                std::memcpy(&x, rdata + i, sizeof x);
                even += x & kLanes;
                odd += x >> 8 & kLanes;
            }
            high += lanesTotal(even);
            low += lanesTotal(odd);
        }
    }
    for (; i + 2 <= length; i += 2) {
        high += rdata[i];
        low += rdata[i + 1];
    }
    if (i < length) high += rdata[i];
    uint64_t sum = (high << 8) + low;
    sum += (sum >> 16) & 0xFFFF;
    return static_cast<uint16_t>(sum & 0xFFFF);
}

template <typename S>
void AppendSignatureTime(S& out, uint32_t seconds) {
    using C = typename S::value_type;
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
    C*& p = text.At();
    auto two = [&](uint32_t v) {
        *p++ = static_cast<C>(detail::kDigitPairs[v * 2]);
        *p++ = static_cast<C>(detail::kDigitPairs[v * 2 + 1]);
    };
    two(year / 100);
    two(year % 100);
    two(month);
    two(day);
    two(rest / 3600);
    two(rest % 3600 / 60);
    two(rest % 60);
}

template void AppendSignatureTime(std::u16string&, uint32_t);
template void AppendSignatureTime(Utf8Text&, uint32_t);

}  // namespace vexor
