#include "query/trace_names.h"

#include "text/text_encoding.h"
#include "wire/name_decoding.h"

namespace vexor {

std::string CanonicalName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 1);
    for (char c : name) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    // A final dot that is not escaped ends the name already.
    size_t backslashes = 0;
    for (size_t i = out.size(); i >= 2 && out[i - 2] == '\\'; --i) ++backslashes;
    const bool endsWithDot = !out.empty() && out.back() == '.' && backslashes % 2 == 0;
    if (out == "." || out.empty()) return ".";
    if (!endsWithDot) out += '.';
    return out;
}

bool InZone(std::string_view name, std::string_view zone) {
    if (zone == ".") return true;
    if (name.size() < zone.size()) return false;
    if (name.size() == zone.size()) return name == zone;
    if (name.substr(name.size() - zone.size()) != zone) return false;
    // The dot before the zone's first label must be a label boundary: not escaped.
    const size_t dot = name.size() - zone.size() - 1;
    if (name[dot] != '.') return false;
    size_t backslashes = 0;
    for (size_t i = dot; i > 0 && name[i - 1] == '\\'; --i) ++backslashes;
    return backslashes % 2 == 0;
}

std::string MessageName(const Message& message, size_t position) {
    WireReader reader = message.Reader();
    char16_t text[kNameChars];
    size_t chars = 0;
    DecodeName(reader, position, text, kNameChars, &chars);
    if (reader.Failed()) return {};
    return CanonicalName(Utf16ToUtf8(std::u16string_view(text, chars)));
}

std::string DnameTarget(std::string_view name, std::string_view owner, std::string_view target) {
    // The labels of `name` above `owner`, then the target.
    const size_t prefix = owner == "." ? name.size() : name.size() - owner.size();
    std::string out(name.substr(0, prefix));
    if (target == ".") return out.empty() ? std::string(".") : out;
    return out + std::string(target);
}

}  // namespace vexor
