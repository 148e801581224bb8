#pragma once
#include <string>
#include <string_view>

namespace vexor {

// The program's text is UTF-16; the system's 8-bit encoding is UTF-8.
// Invalid input never fails: bad UTF-8 bytes become U+FFFD, lone surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view in);
void AppendUtf8AsUtf16(std::u16string& out, std::string_view in);
std::string Utf16ToUtf8(std::u16string_view in);

}  // namespace vexor
