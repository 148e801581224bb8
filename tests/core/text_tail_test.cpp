#include <gtest/gtest.h>

#include <string>

#include "text/text_tail.h"

namespace vexor {
namespace {

// Pieces written within the room are kept, and the text is cut to them.
TEST(TextTail, KeepsWhatWasWrittenWithinTheRoom) {
    std::u16string text = u"ab";
    {
        TextTail tail(text, 2 + 10 + 1);
        tail.Put(u"<>");
        tail.Decimal(4294967295u);
        tail.Put(u'!');
    }
    EXPECT_EQ(text, u"ab<>4294967295!");
    {
        TextTail tail(text, 8);
        tail.At() += 0;  // a writer of its own that wrote nothing
    }
    EXPECT_EQ(text.size(), 15u);
}

// A wrong estimate of the room stops a build with assertions at the write that would not fit.
TEST(TextTailDeathTest, WritePastTheRoomAsserts) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are off in this build";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto literal = [] {
        std::u16string text;
        TextTail tail(text, 3);
        tail.Put(u"abcd");
    };
    auto view = [] {
        std::u16string text;
        TextTail tail(text, 3);
        tail.Put(u"ab");
        tail.Put(std::u16string_view(u"cd"));
    };
    auto decimal = [] {
        std::u16string text;
        TextTail tail(text, 4);
        tail.Decimal(12345);
    };
    auto character = [] {
        std::u16string text;
        TextTail tail(text, 1);
        tail.Put(u'a');
        tail.Put(u'b');
    };
    auto ownWriter = [] {  // a writer through At() that went too far: caught when the tail goes
        std::u16string text;
        TextTail tail(text, 2);
        tail.At() += 3;
    };
    EXPECT_DEATH(literal(), "a write past the room reserved");
    EXPECT_DEATH(view(), "a write past the room reserved");
    EXPECT_DEATH(decimal(), "a write past the room reserved");
    EXPECT_DEATH(character(), "a write past the room reserved");
    EXPECT_DEATH(ownWriter(), "a write past the room reserved");
#endif
}

}  // namespace
}  // namespace vexor
