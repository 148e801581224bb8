#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

// A name written in presentation form, as zone files write it and as this program prints the
// names it receives: labels between dots, where "\." is a dot inside a label, "\DDD" (three
// decimal digits, 0 to 255) is the byte of that value, and a backslash before any other
// character is that character ("\\" a backslash, "\<" a '<').
struct NameLabels {
    std::vector<std::string> labels;  // each label's bytes; a label may be empty or too long here
    bool absolute = false;            // ends with an unescaped dot ("." is the root, absolute)
    bool badEscape = false;           // a backslash ended the text, or "\DDD" was not 0-255
};

// Reads UTF-8 text in presentation form. A bad escape sets badEscape; its backslash is then
// read as a plain backslash, so the labels are still what the text most plainly says.
NameLabels ReadNameText(std::string_view text);

// Whether the text holds an escape at all: a name without one is read as its dots say.
inline bool HasNameEscape(std::string_view text) { return text.find('\\') != std::string_view::npos; }

// Appends the labels in the presentation form received names are shown in: each label's bytes
// through the same escaping, dots between them, and a final dot when the name is absolute or
// `finalDot` asks for one; the root is ".".
void AppendNameText(std::u16string& out, const NameLabels& name, bool finalDot);

// The safe text of a typed name (UTF-16): read as presentation form, shown as above. Control
// characters, mark-up and backslashes can then never be more than text in a row.
std::u16string TypedNameText(std::u16string_view typed);

// Whether text (UTF-16) ends in a backslash that escapes nothing: appending to it would change
// what that backslash escapes.
bool EndsWithLoneBackslash(std::u16string_view text);

}  // namespace vexor
