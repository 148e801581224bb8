#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vexor {

// One argument of a printf-style format. Typed, so a wrong argument cannot read stray memory.
struct FormatArg {
    enum class Type { Signed, Unsigned, Wide, Narrow };
    Type type;
    int64_t number = 0;
    std::u16string_view wide;
    std::string_view narrow;

    FormatArg(int v) : type(Type::Signed), number(v) {}
    FormatArg(long v) : type(Type::Signed), number(v) {}
    FormatArg(long long v) : type(Type::Signed), number(v) {}
    FormatArg(unsigned v) : type(Type::Unsigned), number(v) {}
    FormatArg(unsigned long v) : type(Type::Unsigned), number(static_cast<int64_t>(v)) {}
    FormatArg(unsigned long long v) : type(Type::Unsigned), number(static_cast<int64_t>(v)) {}
    FormatArg(const char16_t* s) : type(Type::Wide), wide(s ? std::u16string_view(s) : std::u16string_view()) {}
    FormatArg(std::u16string_view s) : type(Type::Wide), wide(s) {}
    FormatArg(const std::u16string& s) : type(Type::Wide), wide(s) {}
    FormatArg(const char* s) : type(Type::Narrow), narrow(s ? std::string_view(s) : std::string_view()) {}
    FormatArg(std::string_view s) : type(Type::Narrow), narrow(s) {}
    FormatArg(const std::string& s) : type(Type::Narrow), narrow(s) {}
};

// Appends the formatted text to out. Conversions: %s (UTF-16 text), %S (8-bit UTF-8 text),
// %d, %u, %x, with an optional '0' flag and width (%02d, %03u), and %%.
// A conversion without an argument writes nothing; an unknown one is copied as it stands.
void FormatAppend(std::u16string& out, std::u16string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::u16string Format(std::u16string_view format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    std::u16string out;
    FormatAppend(out, format, std::span<const FormatArg>(list, sizeof...(Args)));
    return out;
}

}  // namespace vexor
