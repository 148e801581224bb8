#include "present/record_data.h"

#include <iterator>
#include <string_view>

#include "present/blob_text.h"
#include "wire/name_decoding.h"
#include "present/record_layouts.h"
#include "wire/record_types.h"
#include "present/value_formatting.h"
#include "text/decimal.h"

namespace vexor {

namespace {

// Continuation lines line up under the Data column (450 pixels in).
constexpr std::u16string_view kNextLine = u"\n<45>";

struct RecordData {
    uint16_t type;
    WireReader& message;
    size_t rdata;
    uint16_t length;
    std::u16string& out;
    size_t start;  // where this record's text begins in `out`
    NameCells* names;
};

void AppendName(RecordData& r, size_t position, size_t* used = nullptr) {
    const size_t n = AppendNameCell(r.message, position, r.out, r.names);
    if (used != nullptr) *used = n;
}

// Character-strings are shown whole, so no HINFO string is cut.
size_t AppendString(RecordData& r, size_t position) { return AppendCharString(r.message, position, r.out); }

void AppendSeconds(RecordData& r, std::u16string_view label, uint32_t value) {
    r.out.append(label);
    AppendDecimal(r.out, value);
    r.out.append(u" <");
    AppendDuration(r.out, value);
    r.out.push_back(u'>');
}

// Each step tests RDLENGTH; false hands the same bytes to the next step.

bool StepIPv4(RecordData& r) {
    if (r.length != 4) return false;
    uint8_t bytes[4];
    r.message.Copy(r.rdata, 4, bytes);
    AppendIPv4(r.out, bytes);
    return true;
}

bool StepIPv6(RecordData& r) {
    if (r.length != 16) return false;
    uint8_t bytes[16];
    r.message.Copy(r.rdata, 16, bytes);
    AppendIPv6(r.out, bytes);
    return true;
}

bool StepZoneAuthority(RecordData& r) {
    if (r.length < 22) return false;
    size_t used = 0;
    r.out.append(u"Primary Server: ");
    AppendName(r, r.rdata, &used);
    size_t pos = r.rdata + used;
    r.out.append(kNextLine);
    r.out.append(u"Responsible Mail: ");
    AppendName(r, pos, &used);
    pos += used;
    r.out.append(kNextLine);
    r.out.append(u"Serial No: ");
    AppendDecimal(r.out, r.message.U32(pos));
    r.out.append(kNextLine);
    AppendSeconds(r, u"Refresh: ", r.message.U32(pos + 4));
    r.out.append(kNextLine);
    AppendSeconds(r, u"Retry: ", r.message.U32(pos + 8));
    r.out.append(kNextLine);
    AppendSeconds(r, u"Expire: ", r.message.U32(pos + 12));
    r.out.append(kNextLine);
    AppendSeconds(r, u"Default TTL: ", r.message.U32(pos + 16));
    return true;
}

bool StepSingleName(RecordData& r) {
    if (r.length < 1 || r.length > 256) return false;
    AppendName(r, r.rdata);
    return true;
}

bool StepMailExchanger(RecordData& r) {
    if (r.length < 3) return false;
    r.out.append(u"Preference: ");
    AppendDecimal(r.out, r.message.U16(r.rdata));  // an unsigned 16-bit field
    r.out.append(u", Mail Exchanger: ");
    AppendName(r, r.rdata + 2);
    return true;
}

bool StepRawBytes(RecordData& r) {
    if (r.length < 1) return false;
    uint8_t bytes[128];
    r.message.Copy(r.rdata, r.length > 128 ? 128 : r.length, bytes);
    AppendHexDump(r.out, bytes, r.length);
    return true;
}

bool StepWellKnownServices(RecordData& r) {
    if (r.length < 6 || (r.length - 5) % 8 != 0) return false;
    uint8_t address[4];
    r.message.Copy(r.rdata, 4, address);
    AppendIPv4(r.out, address);
    r.out.push_back(u':');
    AppendProtocolName(r.out, r.message.U8(r.rdata + 4));
    r.out.append(kNextLine);
    r.out.append(u"BitMask: ");
    const uint16_t maskLength = static_cast<uint16_t>(r.length - 5);
    uint8_t mask[128];
    r.message.Copy(r.rdata + 5, maskLength > 128 ? 128 : maskLength, mask);
    AppendHexDump(r.out, mask, maskLength);
    return true;
}

bool StepHostInformation(RecordData& r) {
    if (r.length < 1) return false;
    r.out.append(u"CPU: ");
    const size_t used = AppendString(r, r.rdata);
    r.out.append(u" - OS: ");
    if (used < r.length) AppendString(r, r.rdata + used);
    return true;
}

bool StepMailboxInformation(RecordData& r) {
    if (r.length < 1) return false;
    size_t used = 0;
    r.out.append(u"Mail to Response: ");
    AppendName(r, r.rdata, &used);
    r.out.append(kNextLine);
    r.out.append(u"Mail to Receive Error Messages: ");
    if (used < r.length) AppendName(r, r.rdata + used);
    return true;
}

// True when the character-strings at rdata tile the whole RDATA.
bool StringsFill(RecordData& r) {
    size_t offset = 0;
    while (offset < r.length) offset += 1 + size_t{r.message.U8(r.rdata + offset)};
    return offset == r.length;
}

// One line per string. Up to 255 bytes a last string that claims more than is left is not
// shown; a longer RDATA is taken only when its strings fill it exactly.
bool StepText(RecordData& r) {
    if (r.length < 1 || (r.length > 255 && !StringsFill(r))) return false;
    size_t offset = 0;
    while (offset != r.length) {
        const size_t next = offset + 1 + size_t{r.message.U8(r.rdata + offset)};
        if (next > r.length) break;
        if (r.out.size() > r.start) r.out.append(kNextLine);
        AppendString(r, r.rdata + offset);
        offset = next;
    }
    return true;
}

bool StepServiceLocation(RecordData& r) {
    if (r.length < 7) return false;
    const uint16_t priority = r.message.U16(r.rdata);
    const uint16_t weight = r.message.U16(r.rdata + 2);
    const uint16_t port = r.message.U16(r.rdata + 4);
    r.out.append(u"Target: ");
    AppendName(r, r.rdata + 6);
    r.out.append(kNextLine);
    r.out.append(u"Port: ");
    AppendDecimal(r.out, port);
    r.out.append(u", Priority: ");
    AppendDecimal(r.out, priority);
    r.out.append(u", Weight: ");
    AppendDecimal(r.out, weight);
    return true;
}

// The last step: the type's row of the table of record layouts when its data parses as that;
// otherwise the byte count and the data in the generic form of RFC 3597 (\# 4 C0000201).
bool StepUnsupported(RecordData& r) {
    if (AppendRecordLayout(r.type, r.message, r.rdata, r.length, r.out)) return true;
    r.out.push_back(u'<');
    AppendDecimal(r.out, r.length);
    r.out.append(u" bytes : Unsupported Type>");
    if (!r.message.Has(r.rdata, r.length)) return true;
    r.out.append(kNextLine);
    r.out.append(u"\\# ");
    AppendDecimal(r.out, r.length);
    AppendWrappedBlob(r.out, r.message.Data() + r.rdata, r.length, BlobEncoding::Hex, true);
    return true;
}

using Step = bool (*)(RecordData&);

// The chain, in the order the steps are tried; a type enters it at the step its row in the table
// of record types names (ChainEntry, in the same order), by default at the last.
constexpr Step kSteps[] = {
    StepIPv4,          StepIPv6,          StepZoneAuthority,     StepSingleName,
    StepMailExchanger, StepRawBytes,      StepWellKnownServices, StepSingleName,
    StepHostInformation, StepMailboxInformation, StepText,       StepServiceLocation,
    StepUnsupported,
};
constexpr int kUnsupportedStep = static_cast<int>(ChainEntry::Layout);
static_assert(std::size(kSteps) == kUnsupportedStep + 1, "one step per chain entry");

int EntryStep(uint16_t type) {
    const RecordType* row = FindRecordType(type);
    return row != nullptr ? static_cast<int>(row->chain) : kUnsupportedStep;
}

}  // namespace

void AppendRecordData(uint16_t type, WireReader& message, size_t rdata, uint16_t rdLength, std::u16string& out,
                      NameCells* names) {
    RecordData record{type, message, rdata, rdLength, out, out.size(), names};
    for (int step = EntryStep(type); step <= kUnsupportedStep; ++step) {
        if (kSteps[step](record)) return;
    }
}

void FormatRecordData(uint16_t type, WireReader& message, size_t rdata, uint16_t rdLength, std::u16string& out) {
    out.clear();
    AppendRecordData(type, message, rdata, rdLength, out);
}

}  // namespace vexor
