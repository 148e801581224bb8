#include "app/about_picture.h"

#include <cstdint>

namespace vexor::app {

namespace {

std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::int32_t I32(const unsigned char* p) { return static_cast<std::int32_t>(U32(p)); }
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

constexpr std::uint32_t kHeaderSize = 40;
// Far beyond any picture of ours; keeps the size arithmetic well inside 64 bits.
constexpr std::int64_t kMaxSide = 1 << 15;

}  // namespace

QImage DecodePackedDib(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size < kHeaderSize) return {};
    const std::uint32_t headerSize = U32(data);
    const std::int64_t width = I32(data + 4);
    const std::int64_t rawHeight = I32(data + 8);
    const std::uint16_t planes = U16(data + 12);
    const std::uint16_t bitCount = U16(data + 14);
    const std::uint32_t compression = U32(data + 16);
    const std::uint32_t imageSize = U32(data + 20);
    const std::uint32_t colorsUsed = U32(data + 32);

    if (headerSize < kHeaderSize || headerSize > size) return {};
    if (planes != 1 || compression != 0) return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) return {};
    const bool bottomUp = rawHeight > 0;
    const std::int64_t height = bottomUp ? rawHeight : -rawHeight;
    if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide) return {};

    const std::uint32_t maxColors = 1u << bitCount;
    if (colorsUsed > maxColors) return {};
    const std::uint64_t colors = colorsUsed != 0 ? colorsUsed : maxColors;
    const std::uint64_t tableOffset = headerSize;
    const std::uint64_t bitsOffset = tableOffset + colors * 4;
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
    const std::uint64_t bitsSize = stride * static_cast<std::uint64_t>(height);
    if (bitsOffset > size || bitsSize > size - bitsOffset) return {};
    // A stated image size (0 is allowed without compression) must cover the rows and fit too.
    if (imageSize != 0 && (imageSize < bitsSize || imageSize > size - bitsOffset)) return {};

    QList<QRgb> table(static_cast<qsizetype>(maxColors), qRgb(0, 0, 0));  // indices past the table: black
    for (std::uint64_t i = 0; i < colors; ++i) {
        const unsigned char* q = data + tableOffset + i * 4;  // blue, green, red, reserved
        table[static_cast<qsizetype>(i)] = qRgb(q[2], q[1], q[0]);
    }

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull()) return {};
    const unsigned perByte = 8u / bitCount;
    const unsigned mask = maxColors - 1;
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t stored = bottomUp ? height - 1 - y : y;
        const unsigned char* row = data + bitsOffset + static_cast<std::uint64_t>(stored) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (std::int64_t x = 0; x < width; ++x) {
            const unsigned char byte = row[x / perByte];
            const unsigned shift = 8u - bitCount * (static_cast<unsigned>(x % perByte) + 1u);
            out[x] = table[static_cast<qsizetype>((byte >> shift) & mask)];
        }
    }
    return image;
}

QImage AboutPicture() { return DecodePackedDib(kAboutPicture, kAboutPictureSize); }

}  // namespace vexor::app
