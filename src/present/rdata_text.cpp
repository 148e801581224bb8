/*
 * Appends text fields of record data and 64-bit decimals to either output type. Quoted and bare
 * text share one scan, which passes runs of ordinary bytes to the presentation writer and escapes
 * the delimiters between them itself. The templates are defined here, so other files can link only
 * the instantiations at the end.
 */
#include "present/rdata_text.h"

#include "wire/presentation_text.h"
#include "text/decimal.h"
#include "text/text_tail.h"

namespace vexor {

namespace {

// Runs of ordinary bytes go to the presentation text; the field's own delimiters are escaped here.
template <typename S>
void AppendEscaped(S& out, const uint8_t* bytes, size_t count, bool quoted) {
    using C = typename S::value_type;
    // No byte takes more than kMaxPresentationUnit characters, the delimiters' escapes included.
    TextTail text(out, count * kMaxPresentationUnit);
    // A reference, so that the presentation writer's advance and Put move the same write position.
    C*& p = text.At();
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
            text.Put("\\032"_text);
        } else {
            text.Put(static_cast<C>('\\'));
            text.Put(static_cast<C>(b));
        }
        // For bare a;b the run a is written at i = 1, then \; and the next run starts at 2,
        // leaving b for the call after the loop.
        run = i + 1;
    }
    present(run, count);
}

}  // namespace

template <typename S>
void AppendQuotedText(S& out, const uint8_t* bytes, size_t count) {
    out.push_back('"');
    AppendEscaped(out, bytes, count, true);
    out.push_back('"');
}

template <typename S>
void AppendBareText(S& out, const uint8_t* bytes, size_t count) {
    AppendEscaped(out, bytes, count, false);
}

template <typename S>
void AppendDecimal64(S& out, uint64_t value) {
    using C = typename S::value_type;
    // Zero has to leave here: the loop below would write no digit for it.
    if (value <= 0xFFFFFFFFu) {
        AppendDecimal(out, static_cast<uint32_t>(value));
        return;
    }
    // The largest value, 18446744073709551615, has 20 digits; they are stored lowest first and
    // appended in reverse.
    C digits[20];
    size_t n = 0;
    while (value > 0) {
        digits[n++] = static_cast<C>('0' + value % 10);
        value /= 10;
    }
    while (n > 0) out.push_back(digits[--n]);
}

#define VEXOR_RDATA_TEXT(S)                                         \
    template void AppendQuotedText(S&, const uint8_t*, size_t);     \
    template void AppendBareText(S&, const uint8_t*, size_t);       \
    template void AppendDecimal64(S&, uint64_t);
VEXOR_RDATA_TEXT(std::u16string)
VEXOR_RDATA_TEXT(Utf8Text)
#undef VEXOR_RDATA_TEXT

}  // namespace vexor
