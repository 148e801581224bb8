#include <gtest/gtest.h>

#include "codec/opt_record_writer.h"
#include "codec/query_builder.h"
#include "codec_test_support.h"

namespace vexor {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::U16;

const Bytes kQuestion = {1, 'a', 0, 0, 1, 0, 1};

// The record goes last and is counted in ARCOUNT; payload size and DO as asked, version 0.
TEST(AppendOptRecord, Layout) {
    struct Case { uint16_t payload; bool dnssecOk; Bytes ttl; };
    const Case cases[] = {
        {1232, false, {0, 0, 0x00, 0x00}},
        {1232, true, {0, 0, 0x80, 0x00}},
        {512, false, {0, 0, 0x00, 0x00}},
        {65535, true, {0, 0, 0x80, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        auto msg = BuildQuery(u"a", std::vector<uint16_t>{1}, true, 0x1234);
        ASSERT_TRUE(msg);
        ASSERT_TRUE(AppendOptRecord(*msg, c.payload, c.dnssecOk));
        EXPECT_EQ(*msg, Cat({{0x12, 0x34, 0x01, 0x00}, U16(1), U16(0), U16(0), U16(1), kQuestion,
                             {0}, U16(41), U16(c.payload), c.ttl, U16(0)}));
    }
}

// The additional count grows from what it was; a full count or a message without a whole header
// is left as it is.
TEST(AppendOptRecord, CountsAndRefusals) {
    Bytes withOne = Cat({{0, 1, 0, 0}, U16(0), U16(0), U16(0), U16(1)});
    ASSERT_TRUE(AppendOptRecord(withOne, 1232, false));
    EXPECT_EQ(withOne[10], 0);
    EXPECT_EQ(withOne[11], 2);

    Bytes full = Cat({{0, 1, 0, 0}, U16(0), U16(0), U16(0), U16(0xFFFF)});
    const Bytes fullBefore = full;
    EXPECT_FALSE(AppendOptRecord(full, 1232, false));
    EXPECT_EQ(full, fullBefore);

    Bytes shortHeader(11, 0);
    EXPECT_FALSE(AppendOptRecord(shortHeader, 1232, false));
    EXPECT_EQ(shortHeader.size(), 11u);
}

}  // namespace
}  // namespace vexor
