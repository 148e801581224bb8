/*
 * Turns the raw parameter bytes of a service binding record into key=value text, for either text
 * type. AppendSvcParams walks the entries, each a 2-byte key, a 2-byte length and the value, all
 * big-endian. For each one it writes the key through AppendKey and hands the value to AppendValue,
 * which picks the layout by key number. Pieces go straight into the caller's text, so a failure
 * found midway is undone by going back to a mark taken at the start.
 */
#include "present/svc_params.h"

#include "present/blob_text.h"
#include "present/rdata_text.h"
#include "present/value_formatting.h"
#include "text/decimal.h"
#include "text/text_out.h"

namespace vexor {

namespace {

// Indexed by key number, so the order is part of the meaning: the port key is 3 because it stands
// fourth.
constexpr std::u16string_view kKeyNames[] = {u"mandatory", u"alpn", u"no-default-alpn", u"port",
                                             u"ipv4hint",  u"ech",  u"ipv6hint"};

// Also writes the keys listed inside a mandatory value, so both places spell a key alike. A number
// past the table is written without padding: 7 gives key7.
template <typename S>
void AppendKey(S& out, uint16_t key) {
    if (key < sizeof(kKeyNames) / sizeof(kKeyNames[0])) {
        PutAscii(out, kKeyNames[key]);
        return;
    }
    Put(out, "key"_text);
    AppendDecimal(out, key);
}

// One item of a comma-separated value list: a comma or backslash inside it is escaped twice
// (once for the list, once for the character-string).
template <typename S>
void AppendListItem(S& out, const uint8_t* bytes, size_t count) {
    // Start of the stretch not yet written. Ordinary bytes are passed on in whole stretches, cut
    // only at a comma or backslash, which gets its doubled escape here and so must not go through
    // AppendBareText.
    size_t run = 0;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != ',' && bytes[i] != '\\') continue;
        AppendBareText(out, bytes + run, i - run);
        if (bytes[i] == ',')
            Put(out, "\\\\,"_text);
        else
            Put(out, "\\\\\\\\"_text);
        run = i + 1;
    }
    AppendBareText(out, bytes + run, count - run);
}

// May return false after writing part of a value, since items are checked as they are reached. The
// caller has to restore its text then.
template <typename S>
bool AppendValue(S& out, uint16_t key, const uint8_t* v, size_t n) {
    switch (key) {
    case 0:  // mandatory: a list of keys
        if (n == 0 || n % 2 != 0) return false;
        for (size_t i = 0; i < n; i += 2) {
            if (i > 0) out.push_back(',');
            AppendKey(out, static_cast<uint16_t>(v[i] << 8 | v[i + 1]));
        }
        return true;
    case 1:  // alpn: character-strings
        if (n == 0) return false;
        for (size_t i = 0; i < n;) {
            const size_t length = v[i];
            // The loop condition keeps i below n, so n - i - 1 cannot wrap. Bytes 02 h 2 02 h 3
            // give "h2,h3": at i = 3 two bytes remain, just enough for the length of 2.
            if (length == 0 || n - i - 1 < length) return false;
            if (i > 0) out.push_back(',');
            AppendListItem(out, v + i + 1, length);
            i += 1 + length;
        }
        return true;
    case 2: return n == 0;  // no-default-alpn has no value
    case 3:
        if (n != 2) return false;
        AppendDecimal(out, static_cast<uint32_t>(v[0] << 8 | v[1]));
        return true;
    case 4:
        if (n == 0 || n % 4 != 0) return false;
        for (size_t i = 0; i < n; i += 4) {
            if (i > 0) out.push_back(',');
            AppendIPv4(out, v + i);
        }
        return true;
    case 5:
        AppendEncoded(out, v, n, BlobEncoding::Base64);
        return true;
    case 6:
        if (n == 0 || n % 16 != 0) return false;
        for (size_t i = 0; i < n; i += 16) {
            if (i > 0) out.push_back(',');
            AppendIPv6(out, v + i);
        }
        return true;
    default:
        AppendBareText(out, v, n);
        return true;
    }
}

}  // namespace

// Succeeds only when the last value ends exactly at count, or when there are no bytes at all.
template <typename S>
bool AppendSvcParams(S& out, const uint8_t* bytes, size_t count) {
    const auto start = GetMark(out);
    for (size_t pos = 0; pos < count;) {
        // Compares what is left rather than adding to pos, so the sum cannot overflow. One to
        // three leftover bytes cannot hold a key and a length, and fail the whole list.
        if (count - pos < 4) break;
        const uint16_t key = static_cast<uint16_t>(bytes[pos] << 8 | bytes[pos + 1]);
        const size_t length = static_cast<size_t>(bytes[pos + 2] << 8 | bytes[pos + 3]);
        pos += 4;
        if (count - pos < length) break;
        out.push_back(' ');
        AppendKey(out, key);
        // Key 2 stands alone without an equals sign when empty; another key with an empty value
        // keeps it, as in "ech=".
        if (key != 2 || length != 0) out.push_back('=');
        if (!AppendValue(out, key, bytes + pos, length)) break;
        pos += length;
        if (pos == count) return true;
    }
    // An empty list never enters the loop. Any other way here is a break, so what was written is
    // taken back.
    if (count == 0) return true;
    Restore(out, start);
    return false;
}

// The template's body is visible only in this source file, so each text type a caller uses needs
// its instantiation here.
template bool AppendSvcParams(std::u16string&, const uint8_t*, size_t);
template bool AppendSvcParams(Utf8Text&, const uint8_t*, size_t);

}  // namespace vexor
