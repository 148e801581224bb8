/*
 * Turns a reply's OPT record into report text and into separate EDNS fields. The TTL is split into
 * extended RCODE, version and DNSSEC OK flag both in the text and in the fields, and the option
 * list is walked only for the text. One table names Extended DNS Error codes for this report and
 * for the JSON form. The text code is templated on the output, so UTF-16 and UTF-8 reports share
 * one walk.
 */
#include "present/opt_record_report.h"

#include <string_view>

#include "wire/presentation_text.h"
#include "present/value_formatting.h"
#include "text/decimal.h"
#include "text/text_out.h"

namespace vexor {

namespace {

using namespace std::string_view_literals;


// Information codes of Extended DNS Errors, by their number.
constexpr std::u16string_view kExtendedErrors[] = {
    u"Other Error"sv,
    u"Unsupported DNSKEY Algorithm"sv,
    u"Unsupported DS Digest Type"sv,
    u"Stale Answer"sv,
    u"Forged Answer"sv,
    u"DNSSEC Indeterminate"sv,
    u"DNSSEC Bogus"sv,
    u"Signature Expired"sv,
    u"Signature Not Yet Valid"sv,
    u"DNSKEY Missing"sv,
    u"RRSIGs Missing"sv,
    u"No Zone Key Bit Set"sv,
    u"NSEC Missing"sv,
    u"Cached Error"sv,
    u"Not Ready"sv,
    u"Blocked"sv,
    u"Censored"sv,
    u"Filtered"sv,
    u"Prohibited"sv,
    u"Stale NXDomain Answer"sv,
    u"Not Authoritative"sv,
    u"Not Supported"sv,
    u"No Reachable Authority"sv,
    u"Network Error"sv,
    u"Invalid Data"sv,
};

// Writes one option on a line of its own. The caller has already checked that `length` bytes lie
// at `data`, so nothing is bounds-checked here. An Extended DNS Error shorter than its two-byte
// code takes the last branch and is dumped as hex.
template <typename S>
void AppendOption(S& out, uint16_t code, const uint8_t* data, uint16_t length) {
    NextLine(out);
    if (code == kOptionNsid) {
        Put(out, "NSID: "_text);
        AppendPresentationText(out, data, length, PresentationKind::CharString);
        Put(out, " ("_text);
        AppendHexDump(out, data, length);
        out.push_back(')');
    } else if (code == kOptionExtendedError && length >= 2) {
        const uint16_t info = static_cast<uint16_t>(data[0] << 8 | data[1]);
        Put(out, "Extended DNS Error: "_text);
        AppendDecimal(out, info);
        Put(out, " ("_text);
        PutAscii(out, ExtendedErrorName(info));
        out.push_back(')');
        if (length > 2) {
            Put(out, ": "_text);
            AppendPresentationText(out, data + 2, length - 2u, PresentationKind::CharString);
        }
    } else {
        Put(out, "Option "_text);
        AppendDecimal(out, code);
        Put(out, ": "_text);
        if (length == 0) Put(out, "(empty)"_text);
        AppendHexDump(out, data, length);
    }
}

}  // namespace

// The table is indexed by code, so its order must follow the numbers: 24 gives "Invalid Data", 25
// and above "Unknown".
std::u16string_view ExtendedErrorName(uint16_t infoCode) {
    return infoCode < std::size(kExtendedErrors) ? kExtendedErrors[infoCode] : u"Unknown"sv;
}

OptRecordFields FindOptRecord(const Message& message) {
    OptRecordFields fields;
    const OptRecordFixedFields& opt = message.Opt();
    if (!opt.present) return fields;
    fields.present = true;
    fields.payloadSize = opt.klass;
    // The top TTL byte is the extended code, the next the version, and bit 15 the DNSSEC flag:
    // 0x01008000 gives 1, 0 and true.
    fields.extendedRcode = static_cast<uint8_t>(opt.ttl >> 24);
    fields.version = static_cast<uint8_t>(opt.ttl >> 16);
    fields.dnssecOk = (opt.ttl & 0x8000) != 0;
    return fields;
}

OptRecordFields FindOptRecord(const uint8_t* replyBytes, size_t length) {
    Message message;
    ParseMessage(replyBytes, length, message);
    return FindOptRecord(message);
}

// The extended code supplies the bits above the header's four: extended 1 with header 0 gives 16,
// BADVERS.
unsigned FullResponseCode(unsigned headerRcode, const OptRecordFields& opt) {
    if (!opt.present || opt.extendedRcode == 0) return headerRcode;
    return static_cast<unsigned>(opt.extendedRcode) << 4 | (headerRcode & 0x0F);
}

template <typename S>
void AppendOptRecordData(WireReader& reply, uint16_t klass, uint32_t ttl, size_t rdata, uint16_t rdLength, S& out) {
    Put(out, "UDP payload size: "_text);
    AppendDecimal(out, klass);
    Put(out, ", extended RCODE: "_text);
    AppendDecimal(out, ttl >> 24);
    Put(out, ", version: "_text);
    AppendDecimal(out, (ttl >> 16) & 0xFF);
    Put(out, ", DNSSEC OK: "_text);
    if ((ttl & 0x8000) != 0)
        Put(out, "Yes"_text);
    else
        Put(out, "No"_text);

    // The record's data lies within the received bytes (the caller checked); an option that
    // does not fit in it ends the list, its bytes shown as they are.
    if (!reply.Has(rdata, rdLength)) {
        reply.Fail();
        return;
    }
    const uint8_t* const data = reply.Data();
    size_t pos = rdata;
    const size_t end = rdata + rdLength;
    while (pos < end) {
        const uint16_t length = end - pos >= 4 ? static_cast<uint16_t>(data[pos + 2] << 8 | data[pos + 3]) : 0;
        // The size test comes first because `end - pos - 4` is unsigned and would wrap with fewer
        // than four bytes left. With 6 bytes left and a stated length of 3, 3 > 2, so all 6 are
        // dumped, option header included.
        if (end - pos < 4 || length > end - pos - 4) {
            NextLine(out);
            Put(out, "Malformed option data: "_text);
            AppendHexDump(out, data + pos, static_cast<uint16_t>(end - pos));
            return;
        }
        const uint16_t code = static_cast<uint16_t>(data[pos] << 8 | data[pos + 1]);
        AppendOption(out, code, data + pos + 4, length);
        pos += 4 + size_t{length};
    }
}

// The template's body is visible only here, so another output type needs its own instantiation to
// link.
template void AppendOptRecordData(WireReader&, uint16_t, uint32_t, size_t, uint16_t, std::u16string&);
template void AppendOptRecordData(WireReader&, uint16_t, uint32_t, size_t, uint16_t, Utf8Text&);

}  // namespace vexor
