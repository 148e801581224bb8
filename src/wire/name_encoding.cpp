/*
 * Checks whether a presentation-form name can go on the wire, and writes it as length-prefixed
 * labels. Both jobs cut the name at its first zero byte and then take one of two paths: a name
 * holding a backslash is parsed into labels by ReadNameText, while one without is split at its
 * dots right in the text. The checks stop at the first problem met. Encoding does not run them, so
 * a caller that wants empty labels or bad escapes refused has to ask for the problem itself.
 */
#include "wire/name_encoding.h"

#include <cstring>

#include "wire/name_text.h"

namespace vexor {

namespace {
constexpr size_t kNameBuffer = 256;
constexpr size_t kMaxLabelBytes = 63;
constexpr size_t kMaxNameBytes = 255;

std::string_view UpToZero(std::string_view name) {
    const size_t zero = name.find('\0');
    return zero == std::string_view::npos ? name : name.substr(0, zero);
}
}  // namespace

bool NameFitsEncoding(std::string_view name) {
    name = UpToZero(name);
    const bool endsWithDot = !name.empty() && name.back() == '.';
    return name.size() <= (endsWithDot ? kNameBuffer - 1 : kNameBuffer - 2);
}

const char* NameProblemText(NameProblem problem) {
    switch (problem) {
        case NameProblem::None: return "";
        case NameProblem::EmptyLabel: return "a label is empty";
        case NameProblem::LabelTooLong: return "a label is longer than 63 bytes";
        case NameProblem::NameTooLong: return "the name is longer than 255 bytes";
        case NameProblem::BadEscape: return "a backslash escapes nothing or \\DDD is above 255";
    }
    return "";
}

NameProblem LabelsProblem(const NameLabels& name) {
    // Tested before the labels, because ReadNameText keeps a bad escape's backslash as plain text
    // and the labels alone would not show it.
    if (name.badEscape) return NameProblem::BadEscape;
    size_t wire = 1;  // the root's zero byte
    for (const std::string& label : name.labels) {
        if (label.empty()) return NameProblem::EmptyLabel;
        if (label.size() > kMaxLabelBytes) return NameProblem::LabelTooLong;
        wire += 1 + label.size();
        // Three labels of 63 bytes give 1 + 3 * 64 = 193, so a fourth may hold 61 bytes (255 in
        // all) but not 62.
        if (wire > kMaxNameBytes) return NameProblem::NameTooLong;
    }
    return NameProblem::None;
}

NameProblem NameEncodingProblem(std::string_view name) {
    name = UpToZero(name);
    if (HasNameEscape(name)) return LabelsProblem(ReadNameText(name));
    if (name == ".") return NameProblem::None;
    // Only one final dot is dropped: "a." is checked as "a", but "a.." as "a.", whose empty last
    // label is caught in the loop.
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    size_t wire = 1;  // the root's zero byte
    while (!name.empty()) {
        const size_t dot = name.find('.');
        const size_t label = dot == std::string_view::npos ? name.size() : dot;
        if (label == 0) return NameProblem::EmptyLabel;
        if (label > kMaxLabelBytes) return NameProblem::LabelTooLong;
        wire += 1 + label;
        if (wire > kMaxNameBytes) return NameProblem::NameTooLong;
        if (dot == std::string_view::npos) break;
        name.remove_prefix(dot + 1);
        if (name.empty()) return NameProblem::EmptyLabel;  // a second final dot
    }
    return NameProblem::None;
}

bool EncodeName(std::string_view name, uint8_t* dest) {
    name = UpToZero(name);
    if (HasNameEscape(name)) {
        const NameLabels text = ReadNameText(name);
        size_t out = 0;
        for (const std::string& label : text.labels) {
            // The >= keeps the buffer's last byte for the root's zero, written after the loop.
            if (label.size() > kMaxLabelBytes || out + 1 + label.size() >= kNameBuffer) return false;
            dest[out++] = static_cast<uint8_t>(label.size());
            std::memcpy(dest + out, label.data(), label.size());
            out += label.size();
        }
        dest[out] = 0;
        return true;
    }
    if (!NameFitsEncoding(name)) return false;
    char work[kNameBuffer];
    std::memcpy(work, name.data(), name.size());
    size_t len = name.size();
    // With a dot at the end, every label is closed by one and the loop needs no case for the last:
    // "a.bc" becomes 1 a 2 b c 0.
    if (len == 0 || work[len - 1] != '.') work[len++] = '.';
    size_t out = 0;
    size_t start = 0;
    for (size_t i = 0; i < len; ++i) {
        if (work[i] != '.') continue;
        dest[out++] = static_cast<uint8_t>(i - start);
        std::memcpy(dest + out, work + start, i - start);
        out += i - start;
        start = i + 1;
    }
    dest[out] = 0;  // at most len + 1 <= 256 bytes in all
    return true;
}

}  // namespace vexor
