#include "wire/idna_name.h"

#include <idn2.h>

#include <memory>

#include "text/text_encoding.h"
#include "text/utf8_text.h"

namespace vexor {

namespace {

bool IsAscii(std::u16string_view text) {
    for (char16_t c : text)
        if (c >= 0x80) return false;
    return true;
}

struct IdnFree {
    void operator()(char* p) const { idn2_free(p); }
};
using IdnText = std::unique_ptr<char, IdnFree>;

constexpr int kLookupFlags = IDN2_NONTRANSITIONAL;

// Whether a label of the name starts with "xn--" (any case) and has more after it. Looked at
// before anything else: almost no received name has one, and the rest of the work is not cheap.
template <typename C>
bool HasALabel(std::basic_string_view<C> name) {
    const size_t n = name.size();
    // An A-label holds "--": a loop the compiler widens rules out nearly every name first.
    bool dashes = false;
    for (size_t i = 0; i + 1 < n; ++i) dashes |= static_cast<bool>(int{name[i] == u'-'} & int{name[i + 1] == u'-'});
    if (!dashes) return false;
    for (size_t i = 0; i + 4 < n; ++i) {
        if ((i == 0 || name[i - 1] == u'.') && (name[i] | 0x20) == u'x' && (name[i + 1] | 0x20) == u'n' &&
            name[i + 2] == u'-' && name[i + 3] == u'-' && name[i + 4] != u'.')
            return true;
    }
    return false;
}

// The A-label form of a whole name (or of one label) through the library.
AsciiName ConvertWhole(std::u16string_view typed) {
    AsciiName result;
    const std::string utf8 = Utf16ToUtf8(typed);
    char* out = nullptr;
    const int rc = idn2_to_ascii_8z(utf8.c_str(), &out, kLookupFlags);
    const IdnText converted(out);
    if (rc != IDN2_OK || converted == nullptr) {
        result.ok = false;
        result.problem = Utf8ToUtf16(idn2_strerror(rc));
        return result;
    }
    result.name = Utf8ToUtf16(converted.get());
    return result;
}

}  // namespace

AsciiName ToAsciiName(std::u16string_view typed) {
    AsciiName result;
    if (IsAscii(typed)) {
        result.name.assign(typed);
        return result;
    }
    if (typed.find(u'\\') == std::u16string_view::npos) return ConvertWhole(typed);
    // Escapes say which bytes a label holds: such a label goes as written, the others are
    // converted one by one. (A dot the mapping makes, as from U+3002, still parts labels.)
    size_t start = 0;
    while (start <= typed.size()) {
        size_t end = start;
        bool escaped = false;
        while (end < typed.size() && typed[end] != u'.') {
            if (typed[end] == u'\\') {
                escaped = true;
                if (end + 1 < typed.size()) ++end;
            }
            ++end;
        }
        const std::u16string_view label = typed.substr(start, end - start);
        if (escaped || label.empty() || IsAscii(label)) {
            result.name.append(label);
        } else {
            AsciiName converted = ConvertWhole(label);
            if (!converted.ok) return converted;
            result.name += converted.name;
        }
        if (end == typed.size()) break;
        result.name.push_back(u'.');
        start = end + 1;
    }
    return result;
}

namespace {

// The Unicode form (UTF-8) of a received name's A-labels, or nothing (see AppendUnicodeForm).
template <typename C>
IdnText UnicodeForm(std::basic_string_view<C> name) {
    // Received names are at most 255 characters; only plain host-name characters are looked at,
    // so what is shown in brackets is a name the library could also have built from Unicode.
    if (name.size() < 5 || name.size() > 255 || !HasALabel(name)) return nullptr;
    std::string ascii;
    ascii.reserve(name.size());
    for (const C c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) return nullptr;
        ascii.push_back(static_cast<char>(c));
    }

    char* decodedOut = nullptr;
    if (idn2_to_unicode_8z8z(ascii.c_str(), &decodedOut, 0) != IDN2_OK) {
        idn2_free(decodedOut);
        return nullptr;
    }
    IdnText decoded(decodedOut);
    // Decoding alone checks little: the Unicode form must convert back to the same name.
    char* againOut = nullptr;
    const int rc = idn2_to_ascii_8z(decoded.get(), &againOut, kLookupFlags);
    const IdnText again(againOut);
    if (rc != IDN2_OK || again == nullptr) return nullptr;
    const std::string_view back(again.get());
    if (back.size() != ascii.size()) return nullptr;
    for (size_t i = 0; i < back.size(); ++i) {
        char a = ascii[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (back[i] != a) return nullptr;
    }
    return decoded;
}

}  // namespace

void AppendUnicodeForm(std::u16string& out, std::u16string_view name) {
    const IdnText decoded = UnicodeForm(name);
    if (decoded == nullptr) return;
    out.append(u" (");
    AppendUtf8AsUtf16(out, decoded.get());
    out.push_back(u')');
}

void AppendUnicodeForm(Utf8Text& out, std::string_view name) {
    const IdnText decoded = UnicodeForm(name);
    if (decoded == nullptr) return;
    out.append(" (", 2);
    out.AppendShown(decoded.get());
    out.push_back(')');
}

}  // namespace vexor
