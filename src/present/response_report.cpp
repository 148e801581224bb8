#include "present/response_report.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "wire/idna_name.h"
#include "wire/name_decoding.h"
#include "present/opt_record_report.h"
#include "present/record_data.h"
#include "present/record_report.h"
#include "text/decimal.h"
#include "text/text_tail.h"
#include "wire/type_names.h"
#include "wire/wire_reader.h"

namespace vexor {

namespace {

using namespace std::string_view_literals;

constexpr size_t kHeaderSize = 12;

constexpr std::u16string_view kResponseCodes[] = {
    u"No Error"sv,
    u"Format Error - The name server was unable to interpret the query."sv,
    u"Server Failure - The name server was unable to process this query due to a problem with the name "
    u"server."sv,
    u"Name Error - Meaningful only for responses from an authoritative name server, this code signifies that "
    u"the domain name referenced in the query does not exist."sv,
    u"Not Implemented - The name server does not support the requested kind of query."sv,
    u"Refused - The name server refuses to perform the specified operation for policy reasons."sv,
};

std::u16string_view ResponseCodeText(unsigned rcode) {
    if (rcode == 16) return u"BADVERS - The name server does not support the EDNS version of the query."sv;
    return rcode <= 5 ? kResponseCodes[rcode] : u"Unknow Error"sv;
}

// Room for the rows from the response code to the counts, beside the response code's text: the
// code, a heading, five flag rows and four counts.
constexpr size_t kHeadingChars = 256;

std::u16string_view YesNo(bool set) { return set ? u"Yes"sv : u"No"sv; }

void ReportBroken(OutputLog& log, size_t at, size_t length) {
    log.AddOutput(LogError, u"The rest of the reply is missing or malformed (at byte %u of %u)",
                  static_cast<unsigned>(at), static_cast<unsigned>(length));
}

// Where the records begin, or false (pos at the question that cannot be read) when the
// question section runs past the received bytes.
bool SkipQuestions(WireReader& reply, uint16_t questions, size_t& pos) {
    pos = kHeaderSize;
    if (questions == 1) {
        // One repeated question, its name written without compression: up to its first zero byte.
        size_t end = pos;
        while (end < reply.Size() && reply.Data()[end] != 0) ++end;
        end += 1 + 4;
        if (end > reply.Size()) return false;
        pos = end;
        return true;
    }
    char16_t name[kNameChars];
    for (unsigned i = 0; i < questions; ++i) {
        const size_t start = pos;
        pos += DecodeName(reply, pos, name, kNameChars) + 4;
        if (reply.Failed() || pos > reply.Size()) {
            pos = start;
            return false;
        }
    }
    return true;
}

// The rows of one report, gathered in one text and handed to the log in one call at the end:
// the log is locked once per report, not once per row. The storage is reused by the reports of
// one thread, so a report allocates nothing once it has warmed up.
class ReportRows {
public:
    ReportRows() : text_(Storage().text), marks_(Storage().marks) {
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
    struct Scratch {
        std::u16string text;
        std::vector<OutputMark> marks;
    };
    static Scratch& Storage() {
        thread_local Scratch scratch;
        if (scratch.text.capacity() > 65536) std::u16string().swap(scratch.text);  // after a huge report
        return scratch;
    }

    std::u16string& text_;
    std::vector<OutputMark>& marks_;
};

}  // namespace

size_t AppendRecordLine(WireReader& reply, size_t position, std::u16string& rows, size_t partStart,
                        NameCells* names) {
    const std::u16string* known = names != nullptr ? names->Find(reply, position) : nullptr;
    char16_t owner[kNameChars];
    size_t ownerChars = 0;
    bool aLabel = false;
    unsigned hops = 0;
    const size_t n = known != nullptr ? 2 : DecodeName(reply, position, owner, kNameChars, &ownerChars, &aLabel, &hops);
    const size_t fixed = position + n;
    if (reply.Failed() || !reply.Has(fixed, 10)) {
        reply.Fail();
        return n;
    }
    const uint16_t type = reply.U16(fixed);
    const uint16_t klass = reply.U16(fixed + 2);
    const uint32_t ttl = reply.U32(fixed + 4);
    const uint16_t rdLength = reply.U16(fixed + 8);
    const size_t rdata = fixed + 10;
    if (!reply.Has(rdata, rdLength)) {
        reply.Fail();
        return n + 10;
    }

    // "%s<20>%s<05>%s<10>%d<10>%s": the Type and TTL cells hold the longest mnemonic (OPENPGPKEY)
    // and a 10-digit TTL; the TTL is shown as the unsigned 32-bit field it is.
    if (rows.size() > partStart) rows.push_back(u'\n');
    if (known != nullptr) {
        rows.append(*known);
    } else {
        const size_t cellStart = rows.size();
        rows.append(owner, ownerChars);
        if (aLabel) AppendUnicodeForm(rows, std::u16string_view(owner, ownerChars));
        if (names != nullptr) names->Keep(reply, position, hops, std::u16string_view(rows).substr(cellStart));
    }
    if (type == kTypeOpt) {
        // Its class and TTL fields hold the EDNS fields, shown by name in the data column.
        rows.append(u"<20><05>OPT<10><10>"sv);
        AppendOptRecordData(reply, klass, ttl, rdata, rdLength, rows);
        return n + 10 + rdLength;
    }
    {
        TextTail cells(rows, 4 * 4 + 3 * kMaxCodeNameChars);
        cells.Put(u"<20>");
        cells.At() = WriteClassName(cells.At(), klass);
        cells.Put(u"<05>");
        cells.At() = WriteTypeName(cells.At(), type);
        cells.Put(u"<10>");
        cells.Decimal(ttl);
        cells.Put(u"<10>");
    }
    // The record's extent is known: a read that fails inside its data (a name pointing nowhere,
    // a step reading bytes the way another type lays them out) ends this record's text only.
    WireReader data(reply.Data(), reply.Size());
    AppendRecordData(type, data, rdata, rdLength, rows, names);
    return n + 10 + rdLength;
}

size_t ReportRecord(OutputLog& log, WireReader& reply, size_t position) {
    std::u16string line;
    const size_t n = AppendRecordLine(reply, position, line);
    if (!line.empty()) log.AddText(LogData, line, 0);
    return n;
}

// The whole report goes to the log in one call (see ReportRows), under the output lock, so that
// listeners hear of it as one append.
void ReportResponse(OutputLog& log, const uint8_t* replyBytes, size_t length) {
    std::lock_guard<std::mutex> lock(OutputLock());
    WireReader reply(replyBytes, length);
    ReportRows rows;
    std::u16string& text = rows.Text();
    auto broken = [&](size_t at) {
        OutputBatch batch(log);  // what was read and the error row reach listeners as one append
        rows.Flush(log);
        ReportBroken(log, at, length);
    };

    rows.Add(LogBlank, 0, {});
    if (!reply.Has(0, kHeaderSize)) {
        broken(0);
        return;
    }
    const uint8_t flags = reply.U8(2);
    const uint8_t codes = reply.U8(3);
    const uint16_t counts[4] = {reply.U16(4), reply.U16(6), reply.U16(8), reply.U16(10)};
    const OptRecordFields opt = FindOptRecord(replyBytes, length);
    const unsigned rcode = FullResponseCode(codes & 0x0F, opt);

    {
        // The heading rows have a bounded length: written through one size change.
        TextTail head(text, kHeadingChars + ResponseCodeText(rcode).size());
        auto mark = [&](LogKind kind, int32_t indent) {
            rows.StartAt(kind, indent, static_cast<size_t>(head.At() - text.data()));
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
        head.Put(YesNo(flags & 0x04));
        head.Put(u"\nRecursion Available: ");
        head.Put(YesNo(codes & 0x80));
        head.Put(u"\nTruncation: ");
        head.Put(YesNo(flags & 0x02));
        // Flags that only mean something to a client that speaks EDNS.
        if (opt.present) {
            head.Put(u"\nAuthenticated Data: ");
            head.Put(YesNo(codes & 0x20));
            head.Put(u"\nChecking Disabled: ");
            head.Put(YesNo(codes & 0x10));
        }
        // "\t%d Questions" and the three others: the leading TAB indents them one level.
        static constexpr std::u16string_view kCountNames[4] = {u" Questions"sv, u" Answers"sv, u" Name Servers"sv,
                                                               u" Additionals"sv};
        mark(LogData, 1);
        for (int i = 0; i < 4; ++i) {
            if (i > 0) head.Put(u'\n');
            head.Put(u'\t');
            head.Decimal(counts[i]);
            head.Put(kCountNames[i]);
        }
    }
    rows.Add(LogBlank, 0, {});

    size_t pos = 0;
    if (!SkipQuestions(reply, counts[0], pos)) {
        broken(pos);
        return;
    }

    thread_local NameCells names;  // their texts' storage is kept for the thread's next report
    names.Clear();
    static constexpr std::u16string_view kSectionTitles[3] = {u"Answer Records: "sv, u"Name Server Records: "sv,
                                                              u"Additional Records: "sv};
    for (int section = 0; section < 3; ++section) {
        const uint16_t count = counts[section + 1];
        if (count == 0) continue;
        rows.Start(LogData, 0);
        text.append(kSectionTitles[section]);
        AppendDecimal(text, count);
        rows.Add(LogHeading, 0, u"Name<20>Class<05>Type<10>TTL<10>Data"sv);
        const size_t partStart = rows.Start(LogData, 0);
        for (unsigned i = 0; i < count; ++i) {
            const size_t start = pos;
            pos += AppendRecordLine(reply, pos, text, partStart, &names);
            if (reply.Failed()) {
                // What could be read, then one row about the rest.
                rows.DropEmptyLast();  // a run with no record line read gives no empty row
                broken(start);
                return;
            }
        }
        rows.Add(LogBlank, 0, {});
    }
    rows.Flush(log);
}

}  // namespace vexor
