#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexor {

// Longest 8-bit name that fits the 256-byte encoding buffer: 255 bytes when it already ends
// with a dot, else 254 (room for the appended dot).
bool NameFitsEncoding(std::string_view name);

// Why a name cannot go on the wire.
enum class NameProblem { None, EmptyLabel, LabelTooLong, NameTooLong, BadEscape };
// "a label is empty", "a label is longer than 63 bytes", "the name is longer than 255 bytes",
// "a backslash escapes nothing or \\DDD is above 255"; "" for None.
const char* NameProblemText(NameProblem problem);

// Whether `name` (8-bit, up to its first zero byte, in presentation form: "\." and "\DDD" are
// read as ReadNameText reads them) can go on the wire as it is: no bad escape, no empty label
// (a leading dot, two dots in a row; "" and "." are the root), no label longer than 63 bytes,
// at most 255 bytes in wire form. The first problem found, or None.
NameProblem NameEncodingProblem(std::string_view name);
inline bool NameEncodable(std::string_view name) { return NameEncodingProblem(name) == NameProblem::None; }

// Writes `name` (8-bit, up to its first zero byte, in presentation form) as labels at `dest`:
// one length byte and the bytes of each label, then a zero byte. A final dot is implied; nothing is
// validated or lower-cased. Writes at most 256 bytes; returns false and writes nothing when the
// name does not fit.
bool EncodeName(std::string_view name, uint8_t* dest);

struct NameLabels;
// The problem of labels read from presentation form (NameEncodingProblem's checks).
NameProblem LabelsProblem(const NameLabels& name);

}  // namespace vexor
