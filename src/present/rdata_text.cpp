#include "present/rdata_text.h"

#include "wire/presentation_text.h"
#include "text/decimal.h"
#include "text/text_tail.h"

namespace vexor {

namespace {

// Runs of ordinary bytes go to the presentation text; the field's own delimiters are escaped here.
void AppendEscaped(std::u16string& out, const uint8_t* bytes, size_t count, bool quoted) {
    // No byte takes more than kMaxPresentationUnit characters, the delimiters' escapes included.
    TextTail text(out, count * kMaxPresentationUnit);
    char16_t*& p = text.At();
    auto present = [&](size_t from, size_t to) {
        const size_t n = to - from;
        p += WritePresentationText(bytes + from, n, PresentationKind::CharString, p, n * kMaxPresentationUnit);
    };
    size_t run = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        const bool delimiter = b == '"' || (!quoted && (b == ' ' || b == ';' || b == '(' || b == ')'));
        if (!delimiter) continue;
        present(run, i);
        if (b == ' ') {
            text.Put(u"\\032");
        } else {
            text.Put(u'\\');
            text.Put(static_cast<char16_t>(b));
        }
        run = i + 1;
    }
    present(run, count);
}

}  // namespace

void AppendQuotedText(std::u16string& out, const uint8_t* bytes, size_t count) {
    out.push_back(u'"');
    AppendEscaped(out, bytes, count, true);
    out.push_back(u'"');
}

void AppendBareText(std::u16string& out, const uint8_t* bytes, size_t count) { AppendEscaped(out, bytes, count, false); }

void AppendDecimal64(std::u16string& out, uint64_t value) {
    if (value <= 0xFFFFFFFFu) {
        AppendDecimal(out, static_cast<uint32_t>(value));
        return;
    }
    char16_t digits[20];
    size_t n = 0;
    while (value > 0) {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    }
    while (n > 0) out.push_back(digits[--n]);
}

}  // namespace vexor
