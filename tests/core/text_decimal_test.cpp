#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/decimal.h"

namespace vexor {
namespace {

// Every digit count, at both sides of each power of ten, and the largest value: the digits are
// written in place, so a wrong count shows as a wrong or shifted text.
TEST(WriteDecimal, EveryDigitCountAtItsEdges) {
    std::vector<uint32_t> values = {0, 4294967295u};
    for (uint64_t power = 10; power <= 1000000000u; power *= 10) {
        values.push_back(static_cast<uint32_t>(power - 1));
        values.push_back(static_cast<uint32_t>(power));
        values.push_back(static_cast<uint32_t>(power + 7));
    }
    for (uint32_t value : values) {
        SCOPED_TRACE(value);
        const std::string expected = std::to_string(value);
        char16_t out[12];
        std::fill(std::begin(out), std::end(out), u'#');
        char16_t* const end = WriteDecimal(out, value);
        EXPECT_EQ(DecimalDigits(value), expected.size());
        ASSERT_EQ(static_cast<size_t>(end - out), expected.size());
        EXPECT_EQ(std::u16string(out, static_cast<size_t>(end - out)), std::u16string(expected.begin(), expected.end()));
        EXPECT_EQ(*end, u'#');  // nothing written past the digits

        std::u16string appended = u"x";
        AppendDecimal(appended, value);
        EXPECT_EQ(appended, u"x" + std::u16string(expected.begin(), expected.end()));
    }
}

}  // namespace
}  // namespace vexor
