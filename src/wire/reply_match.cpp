#include "wire/reply_match.h"

#include "wire/name_decoding.h"
#include "wire/wire_reader.h"

namespace vexor {

namespace {

constexpr size_t kHeaderSize = 12;

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Reads the question at `pos` of `message`; false when it does not lie within the message.
bool ReadQuestion(WireReader& message, size_t& pos, char16_t* name, size_t& chars, uint32_t& typeAndClass) {
    pos += DecodeName(message, pos, name, kNameChars, &chars);
    typeAndClass = message.U32(pos);
    pos += 4;
    return !message.Failed();
}

}  // namespace

bool ReplyAnswersQuery(std::span<const uint8_t> query, std::span<const uint8_t> reply) {
    if (query.size() < kHeaderSize || reply.size() < kHeaderSize) return false;
    if (reply[0] != query[0] || reply[1] != query[1] || (reply[2] & 0x80) == 0) return false;
    const unsigned asked = static_cast<unsigned>(query[4]) << 8 | query[5];
    const unsigned repeated = static_cast<unsigned>(reply[4]) << 8 | reply[5];
    if (repeated == 0) return true;
    if (repeated > asked) return false;

    WireReader ours(query.data(), query.size());
    WireReader theirs(reply.data(), reply.size());
    size_t ourPos = kHeaderSize;
    size_t theirPos = kHeaderSize;
    // Names are compared in their presentation text: one text per byte string, and ASCII
    // letters appear there as themselves.
    char16_t ourName[kNameChars];
    char16_t theirName[kNameChars];
    for (unsigned i = 0; i < repeated; ++i) {
        size_t ourChars = 0;
        size_t theirChars = 0;
        uint32_t ourTypeAndClass = 0;
        uint32_t theirTypeAndClass = 0;
        if (!ReadQuestion(ours, ourPos, ourName, ourChars, ourTypeAndClass) ||
            !ReadQuestion(theirs, theirPos, theirName, theirChars, theirTypeAndClass)) {
            return false;
        }
        if (ourTypeAndClass != theirTypeAndClass || ourChars != theirChars) return false;
        for (size_t k = 0; k < ourChars; ++k) {
            if (FoldAscii(ourName[k]) != FoldAscii(theirName[k])) return false;
        }
    }
    return true;
}

}  // namespace vexor
