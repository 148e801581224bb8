#include "present/report_columns.h"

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

void YesNo(Utf8Text& out, bool set) {
    if (set)
        Put(out, "Yes"_text);
    else
        Put(out, "No"_text);
}

// The rows from the response code to the section counts (AppendHeadingRows in the rows).
void AppendHeading(ColumnRows& rows, const MessageHeader& header, const OptRecordFields& opt) {
    Utf8Text& out = rows.Out();
    const unsigned rcode = FullResponseCode(header.Rcode(), opt);
    rows.Begin(LogData);
    Put(out, "Response Code ["_text);
    AppendDecimal(out, rcode);
    Put(out, "]: "_text);
    PutAscii(out, ResponseCodeText(rcode));
    rows.End();
    rows.Line(LogHeading, "The Response Contains:"_text);
    auto flag = [&](auto label, bool set) {
        rows.Begin(LogData);
        Put(out, label);
        YesNo(out, set);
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
    auto count = [&](uint16_t n, auto label) {
        rows.Begin(LogData, 1);
        AppendDecimal(out, n);
        Put(out, label);
        rows.End();
    };
    count(header.counts[0], " Questions"_text);
    count(header.counts[1], " Answers"_text);
    count(header.counts[2], " Name Servers"_text);
    count(header.counts[3], " Additionals"_text);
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
    AppendHeading(rows, header, FindOptRecord(message));
    rows.Blank();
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
        rows.Begin(LogHeading);
        Put(out, "Name"_text);
        out.Stop(20);
        Put(out, "Class"_text);
        out.Stop(5);
        Put(out, "Type"_text);
        out.Stop(10);
        Put(out, "TTL"_text);
        out.Stop(10);
        Put(out, "Data"_text);
        rows.End();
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
