#include "codec/query_builder.h"

#include <chrono>

#include "codec/name_encoding.h"
#include "output/text_encoding.h"

namespace vexor {

namespace {
constexpr size_t kHeaderSize = 12;
constexpr size_t kNameBuffer = 256;

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
}  // namespace

std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return BuildQuery(name, types, recursion, static_cast<uint16_t>(ms.count()));
}

std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion, uint16_t id) {
    if (types.empty()) return std::nullopt;
    const std::string narrow = Utf16ToUtf8(name);
    // Refused rather than cut: a cut name would silently ask for another name.
    if (!NameFitsEncoding(narrow)) return std::nullopt;

    std::vector<uint8_t> msg(kHeaderSize + kNameBuffer + 6 * types.size(), 0);
    uint8_t* p = msg.data();
    Put16(p, id);
    p[2] = recursion ? 0x01 : 0x00;
    Put16(p + 4, static_cast<uint16_t>(types.size()));

    size_t pos = kHeaderSize;
    for (size_t i = 0; i < types.size(); ++i) {
        if (i == 0) {
            EncodeName(narrow, p + pos);
            // The question name ends at the first zero byte: an empty label cuts it there.
            while (p[pos] != 0) ++pos;
            ++pos;
        } else {
            p[pos++] = 0xC0;
            p[pos++] = 0x0C;
        }
        Put16(p + pos, types[i]);
        Put16(p + pos + 2, 1);
        pos += 4;
    }
    msg.resize(pos);
    return msg;
}

}  // namespace vexor
