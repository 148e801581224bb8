#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor {

// Bytes taken from a reply become text here, and only here, so that every front end shows the
// same safe text. The form is the zone-file presentation form:
//   - bytes below 0x20, 0x7F, and bytes that are not part of valid UTF-8 become \DDD (decimal);
//   - valid UTF-8 shows as the characters it encodes, except control and line-separator
//     characters (U+0080..U+009F, U+2028, U+2029), whose bytes become \DDD;
//   - a backslash becomes \\ and a '<' becomes \< (a '<' never starts a cell mark-up token: the
//     layout takes a backslash and the character after it as plain text);
//   - in a label, a dot becomes \. (so one label never reads as two).
// The text never holds a line feed, a lone backslash or a bare '<'.
enum class PresentationKind { Label, CharString };

// Bytes that stand for themselves, one table per kind: names and strings are mostly such bytes,
// and a table costs one load where the tests cost five branches.
struct PlainBytes {
    bool label[256];
    bool text[256];
};
inline constexpr PlainBytes kPlainBytes = [] {
    PlainBytes t{};
    for (int c = 0x20; c < 0x7F; ++c) {
        t.text[c] = c != '\\' && c != '<';
        t.label[c] = t.text[c] && c != '.';
    }
    return t;
}();

// Longest text one byte or one character can become (a \DDD per byte of a 2-byte sequence).
constexpr size_t kMaxPresentationUnit = 4;

// Appends the presentation text of bytes[0, count) to `out` (std::u16string, or Utf8Text: in
// UTF-8 a valid sequence is kept as it came).
template <typename S>
void AppendPresentationText(S& out, const uint8_t* bytes, size_t count, PresentationKind kind);

// Writes the presentation text of bytes[0, count) to out[0, room) (char16_t or char), never
// splitting the text of one byte or character. Returns the characters written; *complete (when
// given) says whether all the bytes fitted.
template <typename C>
size_t WritePresentationText(const uint8_t* bytes, size_t count, PresentationKind kind, C* out, size_t room,
                             bool* complete = nullptr);

// Text a person gave (an argument, a file name, a server's address) as rows and messages show it:
// the presentation form of its bytes (CharString), in UTF-8. Invalid UTF-8 becomes \DDD.
std::string ShownText(std::string_view bytes);

// Bytes given as a name (an argument) as name text: valid UTF-8 as its characters, every other
// byte as "\DDD", so that the name asks for exactly those bytes.
std::u16string NameTextFromBytes(std::string_view bytes);

}  // namespace vexor
