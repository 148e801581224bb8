#include "present/opt_record_report.h"

#include <string_view>

#include "wire/presentation_text.h"
#include "present/value_formatting.h"
#include "text/decimal.h"

namespace vexor {

namespace {

using namespace std::string_view_literals;

// Continuation lines line up under the Data column (450 pixels in), as other records' do.
constexpr std::u16string_view kNextLine = u"\n<45>";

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

void AppendOption(std::u16string& out, uint16_t code, const uint8_t* data, uint16_t length) {
    out.append(kNextLine);
    if (code == kOptionNsid) {
        out.append(u"NSID: "sv);
        AppendPresentationText(out, data, length, PresentationKind::CharString);
        out.append(u" ("sv);
        AppendHexDump(out, data, length);
        out.push_back(u')');
    } else if (code == kOptionExtendedError && length >= 2) {
        const uint16_t info = static_cast<uint16_t>(data[0] << 8 | data[1]);
        out.append(u"Extended DNS Error: "sv);
        AppendDecimal(out, info);
        out.append(u" ("sv);
        out.append(ExtendedErrorName(info));
        out.push_back(u')');
        if (length > 2) {
            out.append(u": "sv);
            AppendPresentationText(out, data + 2, length - 2u, PresentationKind::CharString);
        }
    } else {
        out.append(u"Option "sv);
        AppendDecimal(out, code);
        out.append(u": "sv);
        if (length == 0) out.append(u"(empty)"sv);
        AppendHexDump(out, data, length);
    }
}

}  // namespace

std::u16string_view ExtendedErrorName(uint16_t infoCode) {
    return infoCode < std::size(kExtendedErrors) ? kExtendedErrors[infoCode] : u"Unknown"sv;
}

OptRecordFields FindOptRecord(const Message& message) {
    OptRecordFields fields;
    const OptRecordFixedFields& opt = message.Opt();
    if (!opt.present) return fields;
    fields.present = true;
    fields.payloadSize = opt.klass;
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

unsigned FullResponseCode(unsigned headerRcode, const OptRecordFields& opt) {
    if (!opt.present || opt.extendedRcode == 0) return headerRcode;
    return static_cast<unsigned>(opt.extendedRcode) << 4 | (headerRcode & 0x0F);
}

void AppendOptRecordData(WireReader& reply, uint16_t klass, uint32_t ttl, size_t rdata, uint16_t rdLength,
                         std::u16string& out) {
    out.append(u"UDP payload size: "sv);
    AppendDecimal(out, klass);
    out.append(u", extended RCODE: "sv);
    AppendDecimal(out, ttl >> 24);
    out.append(u", version: "sv);
    AppendDecimal(out, (ttl >> 16) & 0xFF);
    out.append(u", DNSSEC OK: "sv);
    out.append((ttl & 0x8000) != 0 ? u"Yes"sv : u"No"sv);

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
        if (end - pos < 4 || length > end - pos - 4) {
            out.append(kNextLine);
            out.append(u"Malformed option data: "sv);
            AppendHexDump(out, data + pos, static_cast<uint16_t>(end - pos));
            return;
        }
        const uint16_t code = static_cast<uint16_t>(data[pos] << 8 | data[pos + 1]);
        AppendOption(out, code, data + pos + 4, length);
        pos += 4 + size_t{length};
    }
}

}  // namespace vexor
