#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor {

// Continuation lines of a record's data start under the Data column (450 pixels in).
constexpr std::u16string_view kDataNextLine = u"\n<45>";

enum class BlobEncoding : uint8_t {
    Base64,     // RFC 4648 with padding
    Hex,        // upper case, no blanks
    Base32Hex,  // RFC 4648 extended hex alphabet, lower case as in hashed owner names, no padding
};

class Utf8Text;

// The text of count bytes in the given encoding (to a std::u16string or a Utf8Text).
template <typename S>
void AppendEncoded(S& out, const uint8_t* bytes, size_t count, BlobEncoding encoding);

// Characters per line of a wrapped field: a key or a signature can be read and copied whole.
constexpr size_t kBlobLineChars = 64;

// Whether a field of count bytes goes on continuation lines.
bool BlobWraps(size_t count, BlobEncoding encoding);

// A binary field of record data: on the current line after a blank (none when `afterText` is
// false) while its text fits in one line, otherwise on continuation lines of kBlobLineChars each.
void AppendWrappedBlob(std::u16string& out, const uint8_t* bytes, size_t count, BlobEncoding encoding,
                       bool afterText);
void AppendWrappedBlob(Utf8Text& out, const uint8_t* bytes, size_t count, BlobEncoding encoding, bool afterText);

}  // namespace vexor
