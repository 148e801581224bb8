#include "present/record_data.h"

#include <iterator>
#include <string_view>

#include "present/blob_text.h"
#include "wire/name_decoding.h"
#include "present/record_layouts.h"
#include "wire/record_types.h"
#include "present/value_formatting.h"
#include "text/decimal.h"
#include "text/text_out.h"

namespace vexor {

namespace {

// S is the text written: std::u16string (the rows, where continuation lines are "\n<45>": they
// line up under the Data column, 450 pixels in) or Utf8Text (text/text_out.h).
template <typename S>
struct RecordData {
    uint16_t type;
    WireReader& message;
    size_t rdata;
    uint16_t length;
    S& out;
    size_t start;  // where this record's text begins in `out`
    NameCells<S>* names;
};

template <typename S>
void AppendName(RecordData<S>& r, size_t position, size_t* used = nullptr) {
    const size_t n = AppendNameCell(r.message, position, r.out, r.names);
    if (used != nullptr) *used = n;
}

// Character-strings are shown whole, so no HINFO string is cut.
template <typename S>
size_t AppendString(RecordData<S>& r, size_t position) { return AppendCharString(r.message, position, r.out); }

template <typename S, size_t N>
void AppendSeconds(RecordData<S>& r, const AsciiLiteral<N>& label, uint32_t value) {
    Put(r.out, label);
    AppendDecimal(r.out, value);
    Put(r.out, " <"_text);
    AppendDuration(r.out, value);
    r.out.push_back('>');
}

// Each step tests RDLENGTH; false hands the same bytes to the next step.

template <typename S>
bool StepIPv4(RecordData<S>& r) {
    if (r.length != 4) return false;
    uint8_t bytes[4];
    r.message.Copy(r.rdata, 4, bytes);
    AppendIPv4(r.out, bytes);
    return true;
}

template <typename S>
bool StepIPv6(RecordData<S>& r) {
    if (r.length != 16) return false;
    uint8_t bytes[16];
    r.message.Copy(r.rdata, 16, bytes);
    AppendIPv6(r.out, bytes);
    return true;
}

template <typename S>
bool StepZoneAuthority(RecordData<S>& r) {
    if (r.length < 22) return false;
    size_t used = 0;
    Put(r.out, "Primary Server: "_text);
    AppendName(r, r.rdata, &used);
    size_t pos = r.rdata + used;
    NextLine(r.out);
    Put(r.out, "Responsible Mail: "_text);
    AppendName(r, pos, &used);
    pos += used;
    NextLine(r.out);
    Put(r.out, "Serial No: "_text);
    AppendDecimal(r.out, r.message.U32(pos));
    NextLine(r.out);
    AppendSeconds(r, "Refresh: "_text, r.message.U32(pos + 4));
    NextLine(r.out);
    AppendSeconds(r, "Retry: "_text, r.message.U32(pos + 8));
    NextLine(r.out);
    AppendSeconds(r, "Expire: "_text, r.message.U32(pos + 12));
    NextLine(r.out);
    AppendSeconds(r, "Default TTL: "_text, r.message.U32(pos + 16));
    return true;
}

template <typename S>
bool StepSingleName(RecordData<S>& r) {
    if (r.length < 1 || r.length > 256) return false;
    AppendName(r, r.rdata);
    return true;
}

template <typename S>
bool StepMailExchanger(RecordData<S>& r) {
    if (r.length < 3) return false;
    Put(r.out, "Preference: "_text);
    AppendDecimal(r.out, r.message.U16(r.rdata));  // an unsigned 16-bit field
    Put(r.out, ", Mail Exchanger: "_text);
    AppendName(r, r.rdata + 2);
    return true;
}

template <typename S>
bool StepRawBytes(RecordData<S>& r) {
    if (r.length < 1) return false;
    uint8_t bytes[128];
    r.message.Copy(r.rdata, r.length > 128 ? 128 : r.length, bytes);
    AppendHexDump(r.out, bytes, r.length);
    return true;
}

template <typename S>
bool StepWellKnownServices(RecordData<S>& r) {
    if (r.length < 6 || (r.length - 5) % 8 != 0) return false;
    uint8_t address[4];
    r.message.Copy(r.rdata, 4, address);
    AppendIPv4(r.out, address);
    r.out.push_back(':');
    AppendProtocolName(r.out, r.message.U8(r.rdata + 4));
    NextLine(r.out);
    Put(r.out, "BitMask: "_text);
    const uint16_t maskLength = static_cast<uint16_t>(r.length - 5);
    uint8_t mask[128];
    r.message.Copy(r.rdata + 5, maskLength > 128 ? 128 : maskLength, mask);
    AppendHexDump(r.out, mask, maskLength);
    return true;
}

template <typename S>
bool StepHostInformation(RecordData<S>& r) {
    if (r.length < 1) return false;
    Put(r.out, "CPU: "_text);
    const size_t used = AppendString(r, r.rdata);
    Put(r.out, " - OS: "_text);
    if (used < r.length) AppendString(r, r.rdata + used);
    return true;
}

template <typename S>
bool StepMailboxInformation(RecordData<S>& r) {
    if (r.length < 1) return false;
    size_t used = 0;
    Put(r.out, "Mail to Response: "_text);
    AppendName(r, r.rdata, &used);
    NextLine(r.out);
    Put(r.out, "Mail to Receive Error Messages: "_text);
    if (used < r.length) AppendName(r, r.rdata + used);
    return true;
}

// True when the character-strings at rdata tile the whole RDATA.
template <typename S>
bool StringsFill(RecordData<S>& r) {
    size_t offset = 0;
    while (offset < r.length) offset += 1 + size_t{r.message.U8(r.rdata + offset)};
    return offset == r.length;
}

// One line per string. Up to 255 bytes a last string that claims more than is left is not
// shown; a longer RDATA is taken only when its strings fill it exactly.
template <typename S>
bool StepText(RecordData<S>& r) {
    if (r.length < 1 || (r.length > 255 && !StringsFill(r))) return false;
    size_t offset = 0;
    while (offset != r.length) {
        const size_t next = offset + 1 + size_t{r.message.U8(r.rdata + offset)};
        if (next > r.length) break;
        if (r.out.size() > r.start) NextLine(r.out);
        AppendString(r, r.rdata + offset);
        offset = next;
    }
    return true;
}

template <typename S>
bool StepServiceLocation(RecordData<S>& r) {
    if (r.length < 7) return false;
    const uint16_t priority = r.message.U16(r.rdata);
    const uint16_t weight = r.message.U16(r.rdata + 2);
    const uint16_t port = r.message.U16(r.rdata + 4);
    Put(r.out, "Target: "_text);
    AppendName(r, r.rdata + 6);
    NextLine(r.out);
    Put(r.out, "Port: "_text);
    AppendDecimal(r.out, port);
    Put(r.out, ", Priority: "_text);
    AppendDecimal(r.out, priority);
    Put(r.out, ", Weight: "_text);
    AppendDecimal(r.out, weight);
    return true;
}

// The last step: the type's row of the table of record layouts when its data parses as that;
// otherwise the byte count and the data in the generic form of RFC 3597 (\# 4 C0000201).
template <typename S>
bool StepUnsupported(RecordData<S>& r) {
    if (AppendRecordLayout(r.type, r.message, r.rdata, r.length, r.out)) return true;
    r.out.push_back('<');
    AppendDecimal(r.out, r.length);
    Put(r.out, " bytes : Unsupported Type>"_text);
    if (!r.message.Has(r.rdata, r.length)) return true;
    NextLine(r.out);
    Put(r.out, "\\# "_text);
    AppendDecimal(r.out, r.length);
    AppendWrappedBlob(r.out, r.message.Data() + r.rdata, r.length, BlobEncoding::Hex, true);
    return true;
}

template <typename S>
using Step = bool (*)(RecordData<S>&);

// The chain, in the order the steps are tried; a type enters it at the step its row in the table
// of record types names (ChainEntry, in the same order), by default at the last.
template <typename S>
constexpr Step<S> kSteps[] = {
    StepIPv4<S>,          StepIPv6<S>,          StepZoneAuthority<S>,     StepSingleName<S>,
    StepMailExchanger<S>, StepRawBytes<S>,      StepWellKnownServices<S>, StepSingleName<S>,
    StepHostInformation<S>, StepMailboxInformation<S>, StepText<S>,       StepServiceLocation<S>,
    StepUnsupported<S>,
};
constexpr int kUnsupportedStep = static_cast<int>(ChainEntry::Layout);
static_assert(std::size(kSteps<std::u16string>) == kUnsupportedStep + 1, "one step per chain entry");

int EntryStep(uint16_t type) {
    const RecordType* row = FindRecordType(type);
    return row != nullptr ? static_cast<int>(row->chain) : kUnsupportedStep;
}

}  // namespace

template <typename S>
void AppendRecordData(uint16_t type, WireReader& message, size_t rdata, uint16_t rdLength, S& out,
                      NameCells<S>* names) {
    RecordData<S> record{type, message, rdata, rdLength, out, out.size(), names};
    for (int step = EntryStep(type); step <= kUnsupportedStep; ++step) {
        if (kSteps<S>[step](record)) return;
    }
}
template void AppendRecordData(uint16_t, WireReader&, size_t, uint16_t, std::u16string&, NameCells<std::u16string>*);
template void AppendRecordData(uint16_t, WireReader&, size_t, uint16_t, Utf8Text&, NameCells<Utf8Text>*);

void FormatRecordData(uint16_t type, WireReader& message, size_t rdata, uint16_t rdLength, std::u16string& out) {
    out.clear();
    AppendRecordData(type, message, rdata, rdLength, out);
}

}  // namespace vexor
