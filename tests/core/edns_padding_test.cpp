// The Padding option of encrypted queries: an OPT record whose option fills the message to a
// multiple of 128 bytes, the rest of the message untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "wire/edns_padding.h"
#include "wire/opt_record_writer.h"
#include "wire/query_builder.h"

namespace vexor {
namespace {

uint16_t At16(const std::vector<uint8_t>& m, size_t at) { return static_cast<uint16_t>(m[at] << 8 | m[at + 1]); }

// Names whose queries are short, just under, at and just over a block, and two blocks long.
TEST(EdnsPadding, QueriesFillWholeBlocks) {
    const std::u16string label63(63, u'a');
    struct Case {
        std::u16string name;
        std::vector<uint16_t> types;
        size_t padded;  // the whole message
    };
    const Case cases[] = {
        {u"www.vexor.test", {1}, 128},                          // 32 bytes before
        {u"vexor.test", {15, 16}, 128},                         // two questions, 34 bytes before
        {label63 + u"." + std::u16string(26, u'b') + u".test", {1}, 128},  // 113 + 15: no padding bytes
        {label63 + u"." + std::u16string(27, u'b') + u".test", {1}, 256},  // one byte more: a second block
        {label63 + u"." + label63 + u"." + label63 + u".test", {1}, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.padded);
        const auto base = BuildQuery(c.name, c.types, true, 0x1234);
        ASSERT_TRUE(base);
        std::vector<uint8_t> m = *base;
        ASSERT_TRUE(AppendPaddedOptRecord(m, 1232, false));
        ASSERT_EQ(m.size(), c.padded);
        EXPECT_EQ(m.size() % kQueryPaddingBlock, 0u);
        // The query itself is as built; ARCOUNT now counts the OPT record.
        EXPECT_TRUE(std::equal(base->begin() + 12, base->end(), m.begin() + 12));
        EXPECT_TRUE(std::equal(base->begin(), base->begin() + 10, m.begin()));
        EXPECT_EQ(At16(m, 10), 1);
        // OPT: root owner, type 41, payload 1232, no flags; one option, Padding, of zero bytes.
        const size_t opt = base->size();
        const size_t padding = c.padded - opt - 15;
        EXPECT_EQ(m[opt], 0);
        EXPECT_EQ(At16(m, opt + 1), 41);
        EXPECT_EQ(At16(m, opt + 3), 1232);
        EXPECT_EQ(At16(m, opt + 7), 0);
        EXPECT_EQ(At16(m, opt + 9), 4 + padding);
        EXPECT_EQ(At16(m, opt + 11), kEdnsPaddingOption);
        EXPECT_EQ(At16(m, opt + 13), padding);
        EXPECT_EQ(std::count(m.begin() + opt + 15, m.end(), 0), static_cast<long>(padding));
    }
}

// With EDNS asked for, the padded record offers the same payload and DO flag as the plain one.
TEST(EdnsPadding, SamePayloadAndFlagsAsTheOptRecord) {
    const auto base = BuildQuery(u"www.vexor.test", std::vector<uint16_t>{48}, true, 0x1234);
    ASSERT_TRUE(base);
    std::vector<uint8_t> plain = *base;
    std::vector<uint8_t> padded = *base;
    ASSERT_TRUE(AppendOptRecord(plain, 4096, true));
    ASSERT_TRUE(AppendPaddedOptRecord(padded, 4096, true));
    // The plain record's fixed fields, RDLENGTH aside, are the padded one's.
    EXPECT_TRUE(std::equal(plain.begin(), plain.end() - 2, padded.begin()));
    EXPECT_EQ(padded.size(), 128u);
    // Another block size, as a server would pad its answers (RFC 8467: 468).
    std::vector<uint8_t> reply = *base;
    ASSERT_TRUE(AppendPaddedOptRecord(reply, 1232, false, 468));
    EXPECT_EQ(reply.size(), 468u);
}

TEST(EdnsPadding, Refusals) {
    std::vector<uint8_t> shortHeader(11, 0);
    EXPECT_FALSE(AppendPaddedOptRecord(shortHeader, 1232, false));
    EXPECT_EQ(shortHeader.size(), 11u);

    std::vector<uint8_t> full(12, 0);
    full[10] = full[11] = 0xFF;
    EXPECT_FALSE(AppendPaddedOptRecord(full, 1232, false));
    EXPECT_EQ(full.size(), 12u);

    std::vector<uint8_t> header(12, 0);
    EXPECT_FALSE(AppendPaddedOptRecord(header, 1232, false, 0));
    // No room in a DNS message for another block.
    std::vector<uint8_t> huge(65535 - 15 - 5, 0);
    EXPECT_FALSE(AppendPaddedOptRecord(huge, 1232, false));
    EXPECT_EQ(huge.size(), 65535u - 20);
    std::vector<uint8_t> fits(65535 - 15 - 127, 0);
    EXPECT_TRUE(AppendPaddedOptRecord(fits, 1232, false, 1));
    EXPECT_EQ(fits.size(), 65535u - 127);
}

}  // namespace
}  // namespace vexor
