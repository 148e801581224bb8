#include "codec/response_report.h"

#include <mutex>
#include <string_view>

#include "codec/name_decoding.h"
#include "codec/record_data.h"
#include "codec/record_report.h"
#include "codec/text_append.h"
#include "codec/type_names.h"
#include "codec/wire_reader.h"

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
    return rcode <= 5 ? kResponseCodes[rcode] : u"Unknow Error"sv;
}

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

// Working text reused by the reports of one thread, so that a report allocates only its rows.
std::u16string& ScratchText() {
    thread_local std::u16string text;
    if (text.capacity() > 65536) std::u16string().swap(text);  // after a huge report
    text.clear();
    return text;
}

}  // namespace

size_t AppendRecordLine(WireReader& reply, size_t position, std::u16string& rows) {
    char16_t owner[kNameChars];
    size_t ownerChars = 0;
    const size_t n = DecodeName(reply, position, owner, kNameChars, &ownerChars);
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

    // "%s<20>%s<05>%s<05>%d<06>%s"; the TTL is shown as the unsigned 32-bit field it is.
    if (!rows.empty()) rows.push_back(u'\n');
    rows.append(owner, ownerChars);
    rows.append(u"<20>"sv);
    const char16_t* className = ClassName(klass);
    rows.append(className != nullptr ? className : u"?");
    rows.append(u"<05>"sv);
    const char16_t* typeName = TypeName(type);
    rows.append(typeName != nullptr ? typeName : u"?");
    rows.append(u"<05>"sv);
    AppendNumber(rows, ttl);
    rows.append(u"<06>"sv);
    AppendRecordData(type, reply, rdata, rdLength, rows);
    return n + 10 + rdLength;
}

size_t ReportRecord(OutputLog& log, WireReader& reply, size_t position) {
    std::u16string line;
    const size_t n = AppendRecordLine(reply, position, line);
    if (!line.empty()) log.AddText(LogData, line, 0);
    return n;
}

// Rows of the same kind and indent that follow each other go to the log in one AddText call
// (split there at the line feeds): the rows are the same, the log is locked far less often.
void ReportResponse(OutputLog& log, const uint8_t* replyBytes, size_t length) {
    std::lock_guard<std::mutex> lock(OutputLock());
    OutputBatch batch(log);
    WireReader reply(replyBytes, length);
    std::u16string& text = ScratchText();

    log.AddText(LogBlank, {}, 0);
    if (!reply.Has(0, kHeaderSize)) {
        ReportBroken(log, 0, length);
        return;
    }
    const uint8_t flags = reply.U8(2);
    const uint8_t codes = reply.U8(3);
    const uint16_t counts[4] = {reply.U16(4), reply.U16(6), reply.U16(8), reply.U16(10)};
    const unsigned rcode = codes & 0x0F;

    text.append(u"Response Code ["sv);
    AppendNumber(text, rcode);
    text.append(u"]: "sv);
    text.append(ResponseCodeText(rcode));
    log.AddText(LogData, text, 0);
    log.AddText(LogHeading, u"The Response Contains:"sv, 0);
    text.clear();
    text.append(u"Authoritative Answer: "sv).append(YesNo(flags & 0x04));
    text.append(u"\nRecursion Available: "sv).append(YesNo(codes & 0x80));
    text.append(u"\nTruncation: "sv).append(YesNo(flags & 0x02));
    log.AddText(LogData, text, 0);
    // "\t%d Questions" and the three others: the leading TAB indents them one level.
    static constexpr std::u16string_view kCountNames[4] = {u" Questions"sv, u" Answers"sv, u" Name Servers"sv,
                                                           u" Additionals"sv};
    text.clear();
    for (int i = 0; i < 4; ++i) {
        text.append(i == 0 ? u"\t"sv : u"\n\t"sv);
        AppendNumber(text, counts[i]);
        text.append(kCountNames[i]);
    }
    log.AddText(LogData, text, 1);
    log.AddText(LogBlank, {}, 0);

    size_t pos = 0;
    if (!SkipQuestions(reply, counts[0], pos)) {
        ReportBroken(log, pos, length);
        return;
    }

    static constexpr std::u16string_view kSectionTitles[3] = {u"Answer Records: "sv, u"Name Server Records: "sv,
                                                              u"Additional Records: "sv};
    for (int section = 0; section < 3; ++section) {
        const uint16_t count = counts[section + 1];
        if (count == 0) continue;
        text.clear();
        text.append(kSectionTitles[section]);
        AppendNumber(text, count);
        log.AddText(LogData, text, 0);
        log.AddText(LogHeading, u"Name<20>Class<05>Type<05>TTL<06>Data"sv, 0);
        text.clear();
        for (unsigned i = 0; i < count; ++i) {
            const size_t start = pos;
            pos += AppendRecordLine(reply, pos, text);
            if (reply.Failed()) {
                // What could be read, then one row about the rest.
                if (!text.empty()) log.AddText(LogData, text, 0);
                ReportBroken(log, start, length);
                return;
            }
        }
        log.AddText(LogData, text, 0);
        log.AddText(LogBlank, {}, 0);
    }
}

}  // namespace vexor
