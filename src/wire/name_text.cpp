/*
 * Converts names between presentation text and labels. Reading walks the text once, collecting
 * bytes into the current label until an unescaped dot closes it; writing puts the labels back
 * through the shared escaping. Typed text goes through both steps, so different spellings of the
 * same bytes come out alike. Reading only flags bad escapes and leaves label lengths unjudged.
 */
#include "wire/name_text.h"

#include "text/text_encoding.h"
#include "wire/presentation_text.h"

namespace vexor {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

NameLabels ReadNameText(std::string_view text) {
    NameLabels name;
    if (text == ".") {
        name.absolute = true;
        return name;
    }
    std::string label;
    bool endsWithDot = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        endsWithDot = false;
        if (c == '.') {
            name.labels.push_back(std::move(label));
            label.clear();
            // Stays set only if nothing follows this dot; an escaped dot leaves it false, so "a\."
            // is not absolute.
            endsWithDot = true;
            ++i;
            continue;
        }
        if (c != '\\') {
            label.push_back(c);
            ++i;
            continue;
        }
        // An escape: three digits are a byte's value, any other character stands for itself.
        if (i + 1 == text.size()) {
            name.badEscape = true;
            label.push_back('\\');
            ++i;
            continue;
        }
        if (IsDigit(text[i + 1])) {
            const bool three = i + 3 < text.size() && IsDigit(text[i + 2]) && IsDigit(text[i + 3]);
            // 256 stands for missing digits, so "\04" fails the same range test as "\300".
            const unsigned value =
                three ? static_cast<unsigned>((text[i + 1] - '0') * 100 + (text[i + 2] - '0') * 10 + (text[i + 3] - '0'))
                      : 256;
            if (value > 255) {
                // Only the backslash is consumed here; the digits after it are then read as
                // ordinary characters.
                name.badEscape = true;
                label.push_back('\\');
                ++i;
                continue;
            }
            // The byte joins the label without being read as syntax: "a\046b" is one label holding
            // a dot.
            label.push_back(static_cast<char>(value));
            i += 4;
            continue;
        }
        // The escaped character with every byte of its UTF-8 sequence.
        size_t end = i + 2;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        label.append(text.substr(i + 1, end - (i + 1)));
        i = end;
    }
    if (endsWithDot) name.absolute = true;
    else name.labels.push_back(std::move(label));
    // Empty text has just gained one empty label; dropping it leaves no labels, which
    // LabelsProblem accepts as the root.
    if (name.labels.size() == 1 && name.labels[0].empty() && !name.absolute) name.labels.clear();  // ""
    return name;
}

void AppendNameText(std::u16string& out, const NameLabels& name, bool finalDot) {
    if (name.labels.empty()) {
        if (name.absolute || finalDot) out.push_back(u'.');
        return;
    }
    for (size_t i = 0; i < name.labels.size(); ++i) {
        if (i > 0) out.push_back(u'.');
        const std::string& label = name.labels[i];
        AppendPresentationText(out, reinterpret_cast<const uint8_t*>(label.data()), label.size(), PresentationKind::Label);
    }
    if (name.absolute || finalDot) out.push_back(u'.');
}

std::u16string TypedNameText(std::u16string_view typed) {
    std::u16string out;
    AppendNameText(out, ReadNameText(Utf16ToUtf8(typed)), false);
    return out;
}

bool EndsWithLoneBackslash(std::u16string_view text) {
    size_t run = 0;
    while (run < text.size() && text[text.size() - 1 - run] == u'\\') ++run;
    // Backslashes pair up from the left, so an odd run leaves the last one unpaired: two are one
    // escaped backslash, three leave one over.
    return run % 2 == 1;
}

}  // namespace vexor
