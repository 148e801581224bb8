#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "text/utf8_text.h"

namespace vexor {

// What the report's writers need beyond appending characters, for both texts they write: the
// window's rows (std::u16string with cell mark-up) and UTF-8 (Utf8Text, see there).

// An ASCII literal in both widths, made at compile time: "Serial No: "_text.
template <size_t N>
struct AsciiLiteral {
    char narrow[N];
    char16_t wide[N];
    consteval AsciiLiteral(const char (&s)[N]) : narrow{}, wide{} {
        for (size_t i = 0; i < N; ++i) {
            narrow[i] = s[i];
            wide[i] = static_cast<char16_t>(static_cast<unsigned char>(s[i]));
        }
    }
    static constexpr size_t size() { return N - 1; }
    template <typename C>
    constexpr const C* Data() const {
        if constexpr (sizeof(C) == 1) return narrow;
        else return wide;
    }
    template <typename C>
    constexpr std::basic_string_view<C> View() const {
        return std::basic_string_view<C>(Data<C>(), N - 1);
    }
};

template <AsciiLiteral L>
constexpr const auto& operator""_text() {
    return L;
}

template <size_t N>
inline void Put(std::u16string& out, const AsciiLiteral<N>& text) {
    out.append(text.wide, N - 1);
}
template <size_t N>
inline void Put(Utf8Text& out, const AsciiLiteral<N>& text) {
    out.append(text.narrow, N - 1);
}

// ASCII text held in UTF-16 (the tables' mnemonics), in the text's width.
inline void PutAscii(std::u16string& out, std::u16string_view text) { out.append(text); }
inline void PutAscii(Utf8Text& out, std::u16string_view text) {
    const size_t at = out.size();
    out.resize(at + text.size());
    char* p = out.data() + at;
    for (const char16_t c : text) *p++ = static_cast<char>(c);
}
// The same written at p, which has room for it; returns the position after.
template <typename C>
inline C* WriteAscii(C* p, std::u16string_view text) {
    for (const char16_t c : text) *p++ = static_cast<C>(c);
    return p;
}

// A continuation line under the Data column.
inline void NextLine(std::u16string& out) { out.append(u"\n<45>", 5); }
inline void NextLine(Utf8Text& out) { out.NextLine(); }

// Where the text stands, and going back there.
inline size_t GetMark(const std::u16string& out) { return out.size(); }
inline void Restore(std::u16string& out, size_t mark) { out.resize(mark); }
inline Utf8Text::Mark GetMark(const Utf8Text& out) { return out.GetMark(); }
inline void Restore(Utf8Text& out, const Utf8Text::Mark& mark) { out.Restore(mark); }

}  // namespace vexor
