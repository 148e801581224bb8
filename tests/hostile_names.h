#pragma once
// Typed names that try to be more than text: each with the text the rows must show for it.
// One table for every output form (the command line's rows, columns and JSON, the window's rows).
#include <string>

namespace vexor::test {

struct HostileName {
    const char* label;
    std::string typed;  // the bytes given (UTF-8 where it is valid)
    const char* shown;  // the name as the title row shows it
    bool onlyBytes;     // holds bytes that are not UTF-8: only a command-line argument can
};

inline const HostileName kHostileNames[] = {
    {"line_feed_forges_a_row", "x\n3\t0\tFake error row", "x\\0103\\0090\\009Fake error row", false},
    {"markup_makes_cells", "a<40>b<C>c.test", "a\\<40>b\\<C>c.test", false},
    {"terminal_escape", "a\r\x1b[31mred.test", "a\\013\\027[31mred.test", false},
    {"backslash_escapes_nothing", "tail\\", "tail\\\\", false},
    {"escapes_stay_escapes", "a\\.b\\<R>\\092.test", "a\\.b\\<R>\\\\.test", false},
    {"decimal_escape_of_a_control", "\\010.test", "\\010.test", false},
    {"not_utf8", std::string("caf\xE9\xFF.test"), "caf\\233\\255.test", true},
};

}  // namespace vexor::test
