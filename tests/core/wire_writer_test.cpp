#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/opt_record_writer.h"
#include "wire/query_builder.h"
#include "wire/wire_reader.h"
#include "wire/wire_writer.h"
#include "codec_test_support.h"

namespace vexor {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::Name;
using testing::U16;
using testing::U32;

// Values go on in network order after what the buffer holds, and read back with WireReader.
TEST(WireWriter, AppendsInNetworkOrder) {
    Bytes out = {0xEE};
    WireWriter w(out);
    w.U8(0x01);
    w.U16(0x0203);
    w.U32(0x04050607);
    w.Bytes(Bytes{0x08, 0x09});
    w.Name("ab.c.");
    w.Pointer(0x0C);
    w.Name(".");
    w.Name("");
    ASSERT_FALSE(w.Failed());
    EXPECT_EQ(out, Cat({{0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}, Name("ab.c"), {0xC0, 0x0C},
                        {0}, {0}}));
    EXPECT_EQ(w.Size(), out.size());

    w.SetU16(1, 0xBEEF);
    WireReader r(out.data(), out.size());
    EXPECT_EQ(r.U16(1), 0xBEEF);
    EXPECT_EQ(r.U32(4), 0x04050607u);
    EXPECT_FALSE(w.Failed());
}

// A write that would pass the bound writes nothing and fails the writer for good: later writes
// that would fit are refused too, so a message is never left with a hole in it.
TEST(WireWriter, BoundFailsStickily) {
    Bytes out;
    WireWriter w(out, 6);
    w.U32(0x01020304);
    w.U32(0x05060708);  // two bytes too many
    EXPECT_TRUE(w.Failed());
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4}));
    w.U8(9);
    w.U16(10);
    w.SetU16(0, 0);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4}));

    const struct {
        const char* what;
        void (*write)(WireWriter&);
    } refused[] = {
        {"a name with an empty label", [](WireWriter& w) { w.Name("a..b"); }},
        {"a label of 64 bytes", [](WireWriter& w) { w.Name(std::string(64, 'a')); }},
        {"a name past the bound", [](WireWriter& w) { w.Name("abcdefg"); }},  // 9 bytes into 8
        {"a pointer beyond 14 bits", [](WireWriter& w) { w.Pointer(0x4000); }},
        {"a count outside what was written", [](WireWriter& w) { w.SetU16(7, 1); }},
        {"bytes past the bound", [](WireWriter& w) { w.Bytes(Bytes(9, 0)); }},
    };
    for (const auto& c : refused) {
        Bytes buffer = {0xAA};
        WireWriter writer(buffer, 8);
        c.write(writer);
        EXPECT_TRUE(writer.Failed()) << c.what;
        EXPECT_EQ(buffer, Bytes{0xAA}) << c.what;
    }

    // Exactly up to the bound is fine.
    Bytes full;
    WireWriter exact(full, 8);
    exact.Name("abcdef");
    EXPECT_FALSE(exact.Failed());
    EXPECT_EQ(full.size(), 8u);
}

// The query builder refuses a message the wire cannot carry rather than sending a cut one; the
// OPT record is not appended to a message at its bound, which stays as it was.
TEST(WireWriter, MessagesStayWithin65535Bytes) {
    // 12 + 3 + 4 + 6 per later question: 10,920 questions fit, one more does not.
    EXPECT_TRUE(BuildQuery(u"a", std::vector<uint16_t>(10920, 1), true, 1).has_value());
    EXPECT_FALSE(BuildQuery(u"a", std::vector<uint16_t>(10921, 1), true, 1).has_value());
    EXPECT_EQ(BuildQueryMessage(u"a", std::vector<uint16_t>(10921, 1), true, 1).problem, QueryProblem::TooLong);

    auto msg = BuildQuery(u"a", std::vector<uint16_t>(10919, 1), true, 1);
    ASSERT_TRUE(msg.has_value());
    ASSERT_EQ(msg->size(), 65527u);
    const Bytes before = *msg;
    EXPECT_FALSE(AppendOptRecord(*msg, 1232, false));  // 11 bytes, 8 left
    EXPECT_EQ(*msg, before);
    msg->resize(65524);  // room for it exactly
    EXPECT_TRUE(AppendOptRecord(*msg, 1232, false));
    EXPECT_EQ(msg->size(), 65535u);
}

}  // namespace
}  // namespace vexor
