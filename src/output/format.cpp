#include "output/format.h"

#include "text/decimal.h"
#include "text/text_encoding.h"

namespace vexor {

namespace {

void AppendHex(std::u16string& out, uint64_t value, int width, bool zeroPad) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    char16_t digits[20];
    int n = 0;
    do {
        digits[n++] = kHex[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int i = n; i < width; ++i) out.push_back(zeroPad ? u'0' : u' ');
    while (n > 0) out.push_back(digits[--n]);
}

void AppendSigned(std::u16string& out, int32_t value, int width, bool zeroPad) {
    if (value >= 0) {
        AppendDecimal(out, static_cast<uint32_t>(value), width, zeroPad);
        return;
    }
    const uint32_t magnitude = 0u - static_cast<uint32_t>(value);
    if (zeroPad) {
        out.push_back(u'-');
        AppendDecimal(out, magnitude, width > 0 ? width - 1 : 0, true);
        return;
    }
    std::u16string tmp(u"-");
    AppendDecimal(tmp, magnitude, 0, false);
    for (int i = static_cast<int>(tmp.size()); i < width; ++i) out.push_back(u' ');
    out += tmp;
}

}  // namespace

void FormatAppend(std::u16string& out, std::u16string_view format, std::span<const FormatArg> args) {
    size_t next = 0;
    const size_t n = format.size();
    size_t i = 0;
    while (i < n) {
        const size_t pct = format.find(u'%', i);
        if (pct == std::u16string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        out.append(format.substr(i, pct - i));
        size_t j = pct + 1;
        if (j < n && format[j] == u'%') {
            out.push_back(u'%');
            i = j + 1;
            continue;
        }
        bool zeroPad = false;
        int width = 0;
        if (j < n && format[j] == u'0') {
            zeroPad = true;
            ++j;
        }
        while (j < n && format[j] >= u'0' && format[j] <= u'9' && width < 1000) {
            width = width * 10 + (format[j] - u'0');
            ++j;
        }
        if (j >= n) {
            out.append(format.substr(pct));
            break;
        }
        const char16_t conv = format[j];
        if (conv != u's' && conv != u'S' && conv != u'd' && conv != u'u' && conv != u'x') {
            out.append(format.substr(pct, j + 1 - pct));
            i = j + 1;
            continue;
        }
        i = j + 1;
        if (next >= args.size()) continue;
        const FormatArg& arg = args[next++];
        switch (conv) {
        case u's':
        case u'S':
            if (arg.type == FormatArg::Type::Wide) out.append(arg.wide);
            else if (arg.type == FormatArg::Type::Narrow) AppendUtf8AsUtf16(out, arg.narrow);
            else AppendSigned(out, static_cast<int32_t>(arg.number), 0, false);
            break;
        case u'd':
            if (arg.type == FormatArg::Type::Signed || arg.type == FormatArg::Type::Unsigned)
                AppendSigned(out, static_cast<int32_t>(arg.number), width, zeroPad);
            break;
        case u'u':
            if (arg.type == FormatArg::Type::Signed || arg.type == FormatArg::Type::Unsigned)
                AppendDecimal(out, static_cast<uint32_t>(arg.number), width, zeroPad);
            break;
        case u'x':
            if (arg.type == FormatArg::Type::Signed || arg.type == FormatArg::Type::Unsigned)
                AppendHex(out, static_cast<uint32_t>(arg.number), width, zeroPad);
            break;
        default:
            break;
        }
    }
}

}  // namespace vexor
