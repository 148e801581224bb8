#include "present/response_report.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "present/name_cells.h"
#include "present/opt_record_report.h"
#include "present/record_data.h"
#include "present/record_report.h"
#include "present/report_texts.h"
#include "text/decimal.h"
#include "text/text_tail.h"
#include "wire/type_names.h"
#include "wire/wire_reader.h"

namespace vexor {

namespace {

using namespace std::string_view_literals;

// Room for the rows from the response code to the counts, beside the response code's text: the
// code, a heading, five flag rows and four counts.
constexpr size_t kHeadingChars = 256;

void ReportBroken(OutputLog& log, size_t at, size_t length) {
    log.AddOutput(LogError, u"The rest of the reply is missing or malformed (at byte %u of %u)",
                  static_cast<unsigned>(at), static_cast<unsigned>(length));
}

// The rows of one report, gathered in one text and handed to the log in one call at the end:
// the log is locked once per report, not once per row.
class ReportRows {
public:
    ReportRows(std::u16string& text, std::vector<OutputMark>& marks) : text_(text), marks_(marks) {
        text_.clear();
        marks_.clear();
    }

    std::u16string& Text() { return text_; }
    // Starts a part: its text is what is appended to Text() until the next Start.
    size_t Start(LogKind kind, int32_t indent) {
        StartAt(kind, indent, text_.size());
        return text_.size();
    }
    // The same for a writer that has made room beforehand: the part starts at `begin`.
    void StartAt(LogKind kind, int32_t indent, size_t begin) { marks_.push_back(OutputMark{kind, indent, begin}); }
    void Add(LogKind kind, int32_t indent, std::u16string_view text) {
        Start(kind, indent);
        text_.append(text);
    }
    void DropEmptyLast() {
        if (!marks_.empty() && marks_.back().begin == text_.size()) marks_.pop_back();
    }
    void Flush(OutputLog& log) {
        log.AddMarkedText(text_, marks_);
        marks_.clear();
        text_.clear();
    }

private:
    std::u16string& text_;
    std::vector<OutputMark>& marks_;
};

// The rows from the response code to the section counts.
void AppendHeadingRows(ReportRows& rows, const MessageHeader& header, const OptRecordFields& opt) {
    const unsigned rcode = FullResponseCode(header.Rcode(), opt);
    std::u16string& text = rows.Text();
    // Their length is bounded: written through one size change, in literal pieces (a store or
    // two each).
    TextTail head(text, kHeadingChars + ResponseCodeText(rcode).size());
    auto mark = [&](LogKind kind, int32_t indent) {
        rows.StartAt(kind, indent, static_cast<size_t>(head.At() - text.data()));
    };
    auto yesNo = [&](bool set) {
        if (set)
            head.Put(u"Yes");
        else
            head.Put(u"No");
    };
    mark(LogData, 0);
    head.Put(u"Response Code [");
    head.Decimal(rcode);
    head.Put(u"]: ");
    head.Put(ResponseCodeText(rcode));
    mark(LogHeading, 0);
    head.Put(u"The Response Contains:");
    mark(LogData, 0);
    head.Put(u"Authoritative Answer: ");
    yesNo(header.Aa());
    head.Put(u"\nRecursion Available: ");
    yesNo(header.Ra());
    head.Put(u"\nTruncation: ");
    yesNo(header.Tc());
    // Flags that only mean something to a client that speaks EDNS.
    if (opt.present) {
        head.Put(u"\nAuthenticated Data: ");
        yesNo(header.Ad());
        head.Put(u"\nChecking Disabled: ");
        yesNo(header.Cd());
    }
    // "\t%d Questions" and the three others: the leading TAB indents them one level.
    mark(LogData, 1);
    head.Put(u'\t');
    head.Decimal(header.counts[0]);
    head.Put(u" Questions\n\t");
    head.Decimal(header.counts[1]);
    head.Put(u" Answers\n\t");
    head.Decimal(header.counts[2]);
    head.Put(u" Name Servers\n\t");
    head.Decimal(header.counts[3]);
    head.Put(u" Additionals");
}

// "%s<20>%s<05>%s<10>%d<10>%s" after the owner: the Type and TTL cells hold the longest mnemonic
// (OPENPGPKEY) and a 10-digit TTL; the TTL is shown as the unsigned 32-bit field it is.
void AppendFixedFieldCells(std::u16string& rows, const ResourceRecord& record) {
    TextTail cells(rows, 4 * 4 + 3 * kMaxCodeNameChars);
    cells.Put(u"<20>");
    cells.At() = WriteClassName(cells.At(), record.klass);
    cells.Put(u"<05>");
    cells.At() = WriteTypeName(cells.At(), record.type);
    cells.Put(u"<10>");
    cells.Decimal(record.ttl);
    cells.Put(u"<10>");
}

// The record line of `record` (and its data's continuation lines), appended to `rows` after a
// line feed when `rows` holds more than its first `partStart` characters. `reply` reads the
// message the record was read from, whose checks it passed: its owner and data lie within the
// received bytes. `names`, when given, holds the name cells written so far in this reply.
void AppendRecordLine(WireReader& reply, const ResourceRecord& record, std::u16string& rows, size_t partStart,
                      NameCells<std::u16string>* names) {
    if (rows.size() > partStart) rows.push_back(u'\n');
    AppendNameCell(reply, record.owner, rows, names);
    if (record.type == kTypeOpt) {
        // Its class and TTL fields hold the EDNS fields, shown by name in the data column.
        rows.append(u"<20><05>OPT<10><10>"sv);
        AppendOptRecordData(reply, record.klass, record.ttl, record.rdata, record.rdLength, rows);
        return;
    }
    AppendFixedFieldCells(rows, record);
    // A read that fails inside the record's data (a name pointing nowhere, a step reading bytes
    // the way another type lays them out) ends this record's text only.
    WireReader data(reply.Data(), reply.Size());
    AppendRecordData(record.type, data, record.rdata, record.rdLength, rows, names);
}

}  // namespace

struct ReportScratch::Storage {
    std::u16string text;
    std::vector<OutputMark> marks;
    NameCells<std::u16string> names;  // the names written so far in the reply, with their texts' storage
};

ReportScratch::ReportScratch() : storage_(std::make_unique<Storage>()) {}
ReportScratch::~ReportScratch() = default;

size_t ReportRecord(OutputLog& log, WireReader& reply, size_t position) {
    ResourceRecord record;
    if (!ReadResourceRecord(reply, position, record)) return 0;
    std::u16string line;
    AppendRecordLine(reply, record, line, 0, nullptr);
    log.AddText(LogData, line, 0);
    return record.End() - position;
}

// The whole report goes to the log in one call (see ReportRows), under the output lock, so that
// listeners hear of it as one append.
void ReportResponse(OutputLog& log, const Message& message, ReportScratch& scratch) {
    ReportScratch::Storage& storage = *scratch.storage_;
    if (storage.text.capacity() > 65536) std::u16string().swap(storage.text);  // after a huge report
    std::lock_guard<std::mutex> lock(OutputLock());
    ReportRows rows(storage.text, storage.marks);
    std::u16string& text = rows.Text();
    auto broken = [&] {
        OutputBatch batch(log);  // what was read and the error row reach listeners as one append
        rows.Flush(log);
        ReportBroken(log, message.MalformedAt(), message.Size());
    };

    rows.Add(LogBlank, 0, {});
    if (!message.HasHeader()) {
        broken();
        return;
    }
    const MessageHeader& header = message.Header();
    AppendHeadingRows(rows, header, FindOptRecord(message));
    rows.Add(LogBlank, 0, {});

    if (message.Questions().size() < header.counts[0]) {
        broken();
        return;
    }

    NameCells<std::u16string>& names = storage.names;
    names.Clear();
    WireReader reply = message.Reader();
    for (int section = 0; section < 3; ++section) {
        const uint16_t count = header.counts[section + 1];
        if (count == 0) continue;
        rows.Start(LogData, 0);
        text.append(kSectionTitles[section]);
        AppendDecimal(text, count);
        rows.Add(LogHeading, 0, kRecordHeading);
        const size_t partStart = rows.Start(LogData, 0);
        const std::span<const ResourceRecord> records = message.Records(static_cast<MessageSection>(section));
        for (const ResourceRecord& record : records) AppendRecordLine(reply, record, text, partStart, &names);
        if (records.size() < count) {
            // What could be read, then one row about the rest.
            rows.DropEmptyLast();  // a run with no record line read gives no empty row
            broken();
            return;
        }
        rows.Add(LogBlank, 0, {});
    }
    rows.Flush(log);
}

void ReportResponse(OutputLog& log, const Message& message) {
    ReportScratch scratch;
    ReportResponse(log, message, scratch);
}

void ReportResponse(OutputLog& log, const uint8_t* reply, size_t length) {
    Message message;
    ParseMessage(reply, length, message);
    ReportResponse(log, message);
}

}  // namespace vexor
