#include "wire/query_builder.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>

#include "wire/name_encoding.h"
#include "text/text_encoding.h"

namespace vexor {

namespace {
constexpr size_t kHeaderSize = 12;
constexpr size_t kNameBuffer = 256;

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
}  // namespace

uint16_t RandomMessageId() {
    uint16_t id = 0;
    ssize_t n = -1;
    do {
        n = getrandom(&id, sizeof id, 0);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof id)) return id;
    // No random source at all (never on a kernel this program supports): the clock, as a last resort.
    const auto ns = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<uint16_t>(ns ^ (ns >> 16) ^ (ns >> 32));
}

std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion) {
    return BuildQuery(name, types, recursion, RandomMessageId());
}

std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion, uint16_t id) {
    if (types.empty()) return std::nullopt;
    const std::string narrow = Utf16ToUtf8(name);
    // Refused rather than cut or sent malformed: it would ask for another name.
    if (!NameEncodable(narrow)) return std::nullopt;

    std::vector<uint8_t> msg(kHeaderSize + kNameBuffer + 6 * types.size(), 0);
    uint8_t* p = msg.data();
    Put16(p, id);
    p[2] = recursion ? 0x01 : 0x00;
    Put16(p + 4, static_cast<uint16_t>(types.size()));

    size_t pos = kHeaderSize;
    for (size_t i = 0; i < types.size(); ++i) {
        if (i == 0) {
            EncodeName(narrow, p + pos);
            while (p[pos] != 0) pos += 1 + p[pos];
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
