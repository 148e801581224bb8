/*
 * Checks which raw replies ReplyAnswersQuery accepts as answers to one fixed two-question query. A
 * table pairs reply bytes with the expected verdict, and a single loop compares each of them with
 * the shared query bytes. Most replies are built from a twelve-byte header with questions appended
 * by hand, so a row can differ from an accepted reply in one detail.
 */
#include <gtest/gtest.h>

#include "wire/reply_match.h"
#include "codec_test_support.h"

namespace vexor {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::Name;
using testing::U16;

// Our query: ID 0xBEEF, www.vexor.test A and (pointing back) MX.
const Bytes kQuery = Cat({{0xBE, 0xEF, 0x01, 0x00}, U16(2), U16(0), U16(0), U16(0), Name("www.vexor.test"), U16(1),
                          U16(1), {0xC0, 0x0C}, U16(15), U16(1)});

// The second flag byte is fixed at 0x80 and the three record counts at zero. Header(0xBEEF, 0x81,
// 1) gives BE EF 81 80 00 01 and six zero bytes, so a first name starts at offset 12, where the
// pointer C0 0C leads.
Bytes Header(uint16_t id, uint8_t flags, unsigned questions) {
    return Cat({U16(id), {flags, 0x80}, U16(questions), U16(0), U16(0), U16(0)});
}

TEST(ReplyAnswersQuery, IdQrAndQuestion) {
    struct Case {
        const char* what;
        Bytes reply;
        // Expected verdict. A reply may repeat fewer questions than the query's two, even none,
        // but three are refused.
        bool answers;
    } cases[] = {
        {"both questions repeated", Cat({Header(0xBEEF, 0x81, 2), Name("www.vexor.test"), U16(1), U16(1),
                                         {0xC0, 0x0C}, U16(15), U16(1)}), true},
        {"first question only, name in another case",
         Cat({Header(0xBEEF, 0x81, 1), Name("WWW.Vexor.TEST"), U16(1), U16(1)}), true},
        {"no question section (Format Error)", Header(0xBEEF, 0x81, 0), true},
        {"another ID", Cat({Header(0xBEEE, 0x81, 1), Name("www.vexor.test"), U16(1), U16(1)}), false},
        {"QR clear: our query echoed", kQuery, false},
        {"another name", Cat({Header(0xBEEF, 0x81, 1), Name("www.vexor.tesu"), U16(1), U16(1)}), false},
        {"a longer name", Cat({Header(0xBEEF, 0x81, 1), Name("www.vexor.test.x"), U16(1), U16(1)}), false},
        {"case differs outside ASCII", Cat({Header(0xBEEF, 0x81, 1), Name("www.vexor.t\xC9st"), U16(1), U16(1)}),
         false},
        {"another type", Cat({Header(0xBEEF, 0x81, 1), Name("www.vexor.test"), U16(28), U16(1)}), false},
        {"another class", Cat({Header(0xBEEF, 0x81, 1), Name("www.vexor.test"), U16(1), U16(3)}), false},
        {"second question another type", Cat({Header(0xBEEF, 0x81, 2), Name("www.vexor.test"), U16(1), U16(1),
                                              {0xC0, 0x0C}, U16(16), U16(1)}), false},
        {"more questions than asked", Cat({Header(0xBEEF, 0x81, 3), Name("www.vexor.test"), U16(1), U16(1),
                                           {0xC0, 0x0C}, U16(15), U16(1), {0xC0, 0x0C}, U16(1), U16(1)}), false},
        {"question cut short", Cat({Header(0xBEEF, 0x81, 1), Name("www.vexor.test"), U16(1)}), false},
        {"shorter than a header", {0xBE, 0xEF, 0x81}, false},
    };
    for (const Case& c : cases) {
        // The rows share one EXPECT_EQ, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReplyAnswersQuery(kQuery, c.reply), c.answers);
    }
}

}  // namespace
}  // namespace vexor
