#pragma once
// Helpers for writing DNS messages by hand in the codec tests and checking report rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_log.h"
#include "text/text_encoding.h"

namespace vexor::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Labels of a dotted name without the terminating zero (for names that end in a pointer).
inline Bytes Labels(std::string_view dotted) {
    Bytes out;
    while (!dotted.empty()) {
        const size_t dot = dotted.find('.');
        const std::string_view label = dotted.substr(0, dot);
        out.push_back(static_cast<uint8_t>(label.size()));
        out.insert(out.end(), label.begin(), label.end());
        dotted = dot == std::string_view::npos ? std::string_view() : dotted.substr(dot + 1);
    }
    return out;
}

// An uncompressed name: its labels and the root's zero byte.
inline Bytes Name(std::string_view dotted) { return Cat({Labels(dotted), {0}}); }

// A character-string: length byte and bytes.
inline Bytes Str(std::string_view text) {
    Bytes out;
    out.reserve(text.size() + 1);
    out.push_back(static_cast<uint8_t>(text.size()));
    for (char c : text) out.push_back(static_cast<uint8_t>(c));
    return out;
}

inline Bytes U16(unsigned v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
inline Bytes U32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

struct Row {
    int32_t kind;
    int32_t indent;
    std::u16string text;
};

inline std::string Narrow(std::u16string_view s) { return Utf16ToUtf8(s); }

inline void ExpectRows(const OutputLog& log, const std::vector<Row>& expected) {
    const std::vector<OutputRow> rows = log.Rows();
    EXPECT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size() && i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + ": " + Narrow(expected[i].text));
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].indent, expected[i].indent);
        EXPECT_EQ(Narrow(rows[i].text), Narrow(expected[i].text));
    }
}

}  // namespace vexor::testing

namespace vexor::testing {

// A test name made of the letters and digits of a description.
inline std::string CaseName(const char* what) {
    std::string out;
    bool gap = false;
    for (const char* p = what; *p != '\0'; ++p) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            if (gap && !out.empty()) out.push_back('_');
            out.push_back(c);
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

}  // namespace vexor::testing
