#include "present/loc_text.h"

#include "present/rdata_text.h"
#include "text/decimal.h"
#include "text/text_out.h"

namespace vexor {

namespace {

uint32_t Read32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
           b[3];
}

// Metres with two decimals, the decimals left out when they are zero.
template <typename S>
void AppendMetres(S& out, uint64_t centimetres) {
    AppendDecimal64(out, centimetres / 100);
    if (centimetres % 100 != 0) {
        out.push_back('.');
        AppendDecimal(out, static_cast<uint32_t>(centimetres % 100), 2, true);
    }
    out.push_back('m');
}

// A size or precision byte: mantissa (high nibble) times ten to the exponent (low nibble), in cm.
bool SizeCentimetres(uint8_t b, uint64_t& value) {
    const unsigned mantissa = b >> 4;
    const unsigned exponent = b & 15;
    if (mantissa > 9 || exponent > 9) return false;
    value = mantissa;
    for (unsigned i = 0; i < exponent; ++i) value *= 10;
    return true;
}

// Thousandths of an arc second from the equator or the prime meridian (2^31 is zero).
template <typename S>
void AppendAngle(S& out, uint32_t raw, char positive, char negative) {
    const bool north = raw >= 0x80000000u;
    uint32_t ms = north ? raw - 0x80000000u : 0x80000000u - raw;
    AppendDecimal(out, ms / 3600000);
    ms %= 3600000;
    out.push_back(' ');
    AppendDecimal(out, ms / 60000);
    ms %= 60000;
    out.push_back(' ');
    AppendDecimal(out, ms / 1000);
    out.push_back('.');
    AppendDecimal(out, ms % 1000, 3, true);
    out.push_back(' ');
    out.push_back(north ? positive : negative);
}

}  // namespace

template <typename S>
bool AppendLocation(S& out, const uint8_t* b, size_t count) {
    if (count != 16 || b[0] != 0) return false;
    uint64_t size = 0, horizontal = 0, vertical = 0;
    if (!SizeCentimetres(b[1], size) || !SizeCentimetres(b[2], horizontal) || !SizeCentimetres(b[3], vertical))
        return false;
    AppendAngle(out, Read32(b + 4), 'N', 'S');
    out.push_back(' ');
    AppendAngle(out, Read32(b + 8), 'E', 'W');
    out.push_back(' ');
    // Altitude in cm above a base 100 000 m below the reference spheroid.
    const int64_t altitude = static_cast<int64_t>(Read32(b + 12)) - 10000000;
    if (altitude < 0) out.push_back('-');
    const uint64_t magnitude = static_cast<uint64_t>(altitude < 0 ? -altitude : altitude);
    AppendDecimal64(out, magnitude / 100);
    out.push_back('.');
    AppendDecimal(out, static_cast<uint32_t>(magnitude % 100), 2, true);
    Put(out, "m "_text);
    AppendMetres(out, size);
    out.push_back(' ');
    AppendMetres(out, horizontal);
    out.push_back(' ');
    AppendMetres(out, vertical);
    return true;
}

template bool AppendLocation(std::u16string&, const uint8_t*, size_t);
template bool AppendLocation(Utf8Text&, const uint8_t*, size_t);

}  // namespace vexor
