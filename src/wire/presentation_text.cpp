#include "wire/presentation_text.h"

#include "text/text_encoding.h"
#include "text/text_tail.h"

namespace vexor {

namespace {

bool ShownEscaped(char32_t cp) { return (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029; }

// The text of the byte or character at bytes[0]: written to unit (at most kMaxPresentationUnit
// characters of C), its length to *length; returns the bytes it takes.
template <typename C>
size_t NextUnit(const uint8_t* bytes, size_t count, PresentationKind kind, C* unit, size_t* length) {
    const uint8_t c = bytes[0];
    auto escapeByte = [&] {
        unit[0] = '\\';
        unit[1] = static_cast<C>('0' + c / 100);
        unit[2] = static_cast<C>('0' + c / 10 % 10);
        unit[3] = static_cast<C>('0' + c % 10);
        *length = 4;
        return size_t{1};
    };
    if (c < 0x20 || c == 0x7F) return escapeByte();
    if (c < 0x80) {
        if (c == '\\' || c == '<' || (c == '.' && kind == PresentationKind::Label)) {
            unit[0] = '\\';
            unit[1] = static_cast<C>(c);
            *length = 2;
        } else {
            unit[0] = static_cast<C>(c);
            *length = 1;
        }
        return 1;
    }
    char32_t cp = 0;
    const size_t n = Utf8Sequence(bytes, count, cp);
    // A control character's bytes are escaped one by one: the lead byte here, the rest as the
    // stray continuation bytes they then are.
    if (n == 0 || ShownEscaped(cp)) return escapeByte();
    if constexpr (sizeof(C) == 1) {
        // UTF-8 text keeps the valid sequence as it came.
        for (size_t i = 0; i < n && i < kMaxPresentationUnit; ++i) unit[i] = static_cast<C>(bytes[i]);
        *length = n;
    } else if (cp >= 0x10000) {
        cp -= 0x10000;
        unit[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
        unit[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        *length = 2;
    } else {
        unit[0] = static_cast<char16_t>(cp);
        *length = 1;
    }
    return n;
}

}  // namespace

template <typename S>
void AppendPresentationText(S& out, const uint8_t* bytes, size_t count, PresentationKind kind) {
    // Room for the longest text the bytes can become, so that every byte fits.
    TextTail text(out, count * kMaxPresentationUnit);
    text.At() += WritePresentationText(bytes, count, kind, text.At(), count * kMaxPresentationUnit);
}
template void AppendPresentationText(std::u16string&, const uint8_t*, size_t, PresentationKind);
template void AppendPresentationText(Utf8Text&, const uint8_t*, size_t, PresentationKind);

template <typename C>
size_t WritePresentationText(const uint8_t* bytes, size_t count, PresentationKind kind, C* out, size_t room,
                             bool* complete) {
    size_t written = 0;
    size_t i = 0;
    // While the room holds every remaining byte as one character, plain bytes need no room check.
    const bool* const plain = kind == PresentationKind::Label ? kPlainBytes.label : kPlainBytes.text;
    while (i < count) {
        const size_t fast = count - i <= room - written ? count : i;
        while (i < fast && plain[bytes[i]]) out[written++] = static_cast<C>(bytes[i++]);
        if (i == count) break;
        if (plain[bytes[i]]) {
            if (written == room) break;
            out[written++] = static_cast<C>(bytes[i++]);
            continue;
        }
        C unit[kMaxPresentationUnit];
        size_t length = 0;
        const size_t used = NextUnit(bytes + i, count - i, kind, unit, &length);
        if (room - written < length) break;
        for (size_t k = 0; k < length; ++k) out[written++] = unit[k];
        i += used;
    }
    if (complete != nullptr) *complete = i == count;
    return written;
}
template size_t WritePresentationText(const uint8_t*, size_t, PresentationKind, char16_t*, size_t, bool*);
template size_t WritePresentationText(const uint8_t*, size_t, PresentationKind, char*, size_t, bool*);

std::string ShownText(std::string_view bytes) {
    std::string text;
    {
        Utf8Text out(text);
        AppendPresentationText(out, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                               PresentationKind::CharString);
    }
    return text;
}

std::u16string NameTextFromBytes(std::string_view bytes) {
    std::u16string text;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        const size_t n = p[i] < 0x80 ? 1 : Utf8Sequence(p + i, bytes.size() - i, cp);
        if (n == 0) {
            const uint8_t c = p[i];
            text += u'\\';
            text += static_cast<char16_t>(u'0' + c / 100);
            text += static_cast<char16_t>(u'0' + c / 10 % 10);
            text += static_cast<char16_t>(u'0' + c % 10);
            ++i;
            continue;
        }
        AppendUtf8AsUtf16(text, bytes.substr(i, n));
        i += n;
    }
    return text;
}

}  // namespace vexor
