#include "present/report_columns.h"

#include <cstring>

#include "output/log_kind.h"
#include "output/row_columns.h"
#include "present/name_cells.h"
#include "present/opt_record_report.h"
#include "present/record_data.h"
#include "present/report_texts.h"
#include "text/decimal.h"
#include "text/text_out.h"
#include "text/utf8_text.h"
#include "wire/type_names.h"

namespace vexor {

struct ColumnsScratch::Storage {
    NameCells<Utf8Text> names;  // the names written so far in the reply
};

ColumnsScratch::ColumnsScratch() : storage_(std::make_unique<Storage>()) {}
ColumnsScratch::~ColumnsScratch() = default;

namespace {

// The records' heading row ("Name<20>Class<05>Type<10>TTL<10>Data" in the rows) as the stops lay
// it out, each title at its column (20, 26 after "Class" fills its five, 35, 45): the same text
// for every section, so written as one piece rather than cell by cell.
constexpr auto kRecordHeadingColumns = "Name                Class Type     TTL       Data"_text;

// The rows of one report, as ReportResponse writes them, each begun with its kind's colour.
class ColumnRows {
public:
    ColumnRows(Utf8Text& out, bool colour) : out_(out), colour_(colour) {}
    Utf8Text& Out() { return out_; }
    void Begin(LogKind kind, int32_t indent = 0) {
        const char* colour = colour_ ? KindColour(kind) : nullptr;
        out_.BeginRow(colour != nullptr ? std::string_view(colour) : std::string_view(), indent);
    }
    void End() { out_.EndRow(); }
    void Blank() {
        Begin(LogBlank);
        End();
    }
    template <size_t N>
    void Line(LogKind kind, const AsciiLiteral<N>& text, int32_t indent = 0) {
        Begin(kind, indent);
        Put(out_, text);
        End();
    }
    void Broken(const Message& message) {
        Begin(LogError);
        Put(out_, "The rest of the reply is missing or malformed (at byte "_text);
        AppendDecimal(out_, static_cast<uint32_t>(message.MalformedAt()));
        Put(out_, " of "_text);
        AppendDecimal(out_, static_cast<uint32_t>(message.Size()));
        out_.push_back(')');
        End();
    }

private:
    Utf8Text& out_;
    bool colour_;
};

// Rows without cells, written through a pointer into room made once: a report's heading is a
// dozen short rows.
class PlainRows {
public:
    PlainRows(Utf8Text& out, size_t most, bool colour) : out_(out), start_(out.size()), colour_(colour) {
        out.resize(start_ + most);
        p_ = out.data() + start_;
    }
    ~PlainRows() { out_.resize(static_cast<size_t>(p_ - out_.data())); }
    template <size_t N>
    void Put(const AsciiLiteral<N>& text) {
        std::memcpy(p_, text.narrow, N - 1);
        p_ += N - 1;
    }
    void Put(std::u16string_view ascii) { p_ = WriteAscii(p_, ascii); }
    void Decimal(uint32_t value) { p_ = WriteDecimal(p_, value); }
    void YesNo(bool set) {
        if (set)
            Put("Yes"_text);
        else
            Put("No"_text);
    }
    // A row of the kind: its colour, then its text (written next), then End.
    void Begin(LogKind kind) {
        colourEnd_ = false;
        if (!colour_) return;
        if (const char* code = KindColour(kind)) {
            const size_t n = std::strlen(code);
            std::memcpy(p_, code, n);
            p_ += n;
            colourEnd_ = true;
        }
    }
    void End() {
        if (colourEnd_) Put("\x1b[0m"_text);
        *p_++ = '\n';
    }

private:
    Utf8Text& out_;
    size_t start_;
    bool colour_;
    bool colourEnd_ = false;
    char* p_;
};

// The rows from the response code to the section counts (AppendHeadingRows in the rows), and
// the blank row after them.
void AppendHeading(Utf8Text& out, bool colour, const MessageHeader& header, const OptRecordFields& opt) {
    const unsigned rcode = FullResponseCode(header.Rcode(), opt);
    // The code's text, and well within 512 for the rest (colours included).
    PlainRows rows(out, 512 + ResponseCodeText(rcode).size(), colour);
    rows.Begin(LogData);
    rows.Put("Response Code ["_text);
    rows.Decimal(rcode);
    rows.Put("]: "_text);
    rows.Put(ResponseCodeText(rcode));
    rows.End();
    rows.Begin(LogHeading);
    rows.Put("The Response Contains:"_text);
    rows.End();
    auto flag = [&](const auto& label, bool set) {
        rows.Begin(LogData);
        rows.Put(label);
        rows.YesNo(set);
        rows.End();
    };
    flag("Authoritative Answer: "_text, header.Aa());
    flag("Recursion Available: "_text, header.Ra());
    flag("Truncation: "_text, header.Tc());
    // Flags that only mean something to a client that speaks EDNS.
    if (opt.present) {
        flag("Authenticated Data: "_text, header.Ad());
        flag("Checking Disabled: "_text, header.Cd());
    }
    // Indented one level: two spaces.
    auto count = [&](uint16_t n, const auto& label) {
        rows.Begin(LogData);
        rows.Put("  "_text);
        rows.Decimal(n);
        rows.Put(label);
        rows.End();
    };
    count(header.counts[0], " Questions"_text);
    count(header.counts[1], " Answers"_text);
    count(header.counts[2], " Name Servers"_text);
    count(header.counts[3], " Additionals"_text);
    rows.Begin(LogBlank);
    rows.End();
}

// One record's row and its data's continuation rows (AppendRecordLine in the rows).
void AppendRecordRow(ColumnRows& rows, WireReader& reply, const ResourceRecord& record, NameCells<Utf8Text>& names) {
    Utf8Text& out = rows.Out();
    rows.Begin(LogData);
    AppendNameCell(reply, record.owner, out, &names);
    out.Stop(20);
    if (record.type == kTypeOpt) {
        // Its class and TTL fields hold the EDNS fields, shown by name in the data column.
        out.Stop(5);
        Put(out, "OPT"_text);
        out.Stop(10);
        out.Stop(10);
        AppendOptRecordData(reply, record.klass, record.ttl, record.rdata, record.rdLength, out);
    } else {
        char name[kMaxCodeNameChars];
        out.append(name, static_cast<size_t>(WriteClassName(name, record.klass) - name));
        out.Stop(5);
        out.append(name, static_cast<size_t>(WriteTypeName(name, record.type) - name));
        out.Stop(10);
        AppendDecimal(out, record.ttl);
        out.Stop(10);
    }
    if (record.type != kTypeOpt) {
        // A read that fails inside the record's data ends this record's text only.
        WireReader data(reply.Data(), reply.Size());
        AppendRecordData(record.type, data, record.rdata, record.rdLength, out, &names);
    }
    rows.End();
}

}  // namespace

void AppendReportColumns(std::string& text, const Message& message, bool colour, ColumnsScratch& scratch) {
    Utf8Text out(text, Utf8Text::Mode::Columns);
    ColumnRows rows(out, colour);
    rows.Blank();
    if (!message.HasHeader()) {
        rows.Broken(message);
        return;
    }
    const MessageHeader& header = message.Header();
    AppendHeading(out, colour, header, FindOptRecord(message));
    if (message.Questions().size() < header.counts[0]) {
        rows.Broken(message);
        return;
    }

    NameCells<Utf8Text>& names = scratch.storage_->names;
    names.Clear();
    WireReader reply = message.Reader();
    for (int section = 0; section < 3; ++section) {
        const uint16_t count = header.counts[section + 1];
        if (count == 0) continue;
        rows.Begin(LogData);
        PutAscii(out, kSectionTitles[section]);
        AppendDecimal(out, count);
        rows.End();
        rows.Line(LogHeading, kRecordHeadingColumns);
        const std::span<const ResourceRecord> records = message.Records(static_cast<MessageSection>(section));
        for (const ResourceRecord& record : records) AppendRecordRow(rows, reply, record, names);
        if (records.size() < count) {
            rows.Broken(message);
            return;
        }
        rows.Blank();
    }
}

bool ReportReadsWhole(const Message& message) {
    if (!message.HasHeader()) return false;
    const MessageHeader& header = message.Header();
    if (message.Questions().size() < header.counts[0]) return false;
    for (int section = 0; section < 3; ++section)
        if (message.Records(static_cast<MessageSection>(section)).size() < header.counts[section + 1]) return false;
    return true;
}

void AppendReportColumns(std::string& out, const Message& message, bool colour) {
    ColumnsScratch scratch;
    AppendReportColumns(out, message, colour, scratch);
}

}  // namespace vexor
