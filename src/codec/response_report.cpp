#include "codec/response_report.h"

#include <mutex>
#include <string_view>

#include "codec/name_decoding.h"
#include "codec/record_data.h"
#include "codec/record_report.h"
#include "codec/type_names.h"
#include "codec/wire_reader.h"
#include "output/format.h"

namespace vexor {

namespace {

constexpr size_t kHeaderSize = 12;

const char16_t* const kResponseCodes[] = {
    u"No Error",
    u"Format Error - The name server was unable to interpret the query.",
    u"Server Failure - The name server was unable to process this query due to a problem with the name "
    u"server.",
    u"Name Error - Meaningful only for responses from an authoritative name server, this code signifies that "
    u"the domain name referenced in the query does not exist.",
    u"Not Implemented - The name server does not support the requested kind of query.",
    u"Refused - The name server refuses to perform the specified operation for policy reasons.",
};

const char16_t* ResponseCodeText(unsigned rcode) { return rcode <= 5 ? kResponseCodes[rcode] : u"Unknow Error"; }

const char16_t* YesNo(bool set) { return set ? u"Yes" : u"No"; }

void ReportBroken(OutputLog& log, size_t at, size_t length) {
    log.AddOutput(LogError, u"The rest of the reply is missing or malformed (at byte %u of %u)",
                  static_cast<unsigned>(at), static_cast<unsigned>(length));
}

// Where the records begin, or false when the question section runs past the received bytes.
bool SkipQuestions(WireReader& reply, uint16_t questions, size_t& pos) {
    pos = kHeaderSize;
    if (questions == 1) {
        // One repeated question, its name written without compression: up to its first zero byte.
        size_t end = pos;
        while (end < reply.Size() && reply.Data()[end] != 0) ++end;
        end += 1 + 4;
        if (end > reply.Size()) return false;  // pos stays at the question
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

}  // namespace

size_t ReportRecord(OutputLog& log, WireReader& reply, size_t position, RecordScratch& scratch) {
    char16_t owner[kNameChars];
    const size_t n = DecodeName(reply, position, owner, kNameChars);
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

    // "%s<20>%s<05>%s<05>%d<06>%s", built directly; the TTL is the unsigned 32-bit field.
    std::u16string& line = scratch.line;
    line.assign(owner);
    line.append(u"<20>");
    const char16_t* className = ClassName(klass);
    line.append(className != nullptr ? className : u"?");
    line.append(u"<05>");
    const char16_t* typeName = TypeName(type);
    line.append(typeName != nullptr ? typeName : u"?");
    line.append(u"<05>");
    AppendDecimal(line, ttl);
    line.append(u"<06>");
    FormatRecordData(type, reply, rdata, rdLength, scratch.data);
    line.append(scratch.data);
    log.AddText(LogData, line, 0);
    return n + 10 + rdLength;
}

size_t ReportRecord(OutputLog& log, WireReader& reply, size_t position) {
    RecordScratch scratch;
    return ReportRecord(log, reply, position, scratch);
}

void ReportResponse(OutputLog& log, const uint8_t* replyBytes, size_t length) {
    std::lock_guard<std::mutex> lock(OutputLock());
    OutputBatch batch(log);
    WireReader reply(replyBytes, length);

    log.AddOutput(LogBlank, nullptr);
    if (!reply.Has(0, kHeaderSize)) {
        ReportBroken(log, 0, length);
        return;
    }
    const uint8_t flags = reply.U8(2);
    const uint8_t codes = reply.U8(3);
    const uint16_t counts[4] = {reply.U16(4), reply.U16(6), reply.U16(8), reply.U16(10)};
    const unsigned rcode = codes & 0x0F;

    log.AddOutput(LogData, u"Response Code [%u]: %s", rcode, ResponseCodeText(rcode));
    log.AddOutput(LogHeading, u"The Response Contains:");
    log.AddOutput(LogData, u"Authoritative Answer: %s", YesNo(flags & 0x04));
    log.AddOutput(LogData, u"Recursion Available: %s", YesNo(codes & 0x80));
    log.AddOutput(LogData, u"Truncation: %s", YesNo(flags & 0x02));
    log.AddOutput(LogData, u"\t%d Questions", counts[0]);
    log.AddOutput(LogData, u"\t%d Answers", counts[1]);
    log.AddOutput(LogData, u"\t%d Name Servers", counts[2]);
    log.AddOutput(LogData, u"\t%d Additionals", counts[3]);
    log.AddOutput(LogBlank, nullptr);

    size_t pos = 0;
    if (!SkipQuestions(reply, counts[0], pos)) {
        ReportBroken(log, pos, length);
        return;
    }

    static constexpr const char16_t* kSectionTitles[3] = {
        u"Answer Records: %u", u"Name Server Records: %u", u"Additional Records: %u"};
    RecordScratch scratch;
    scratch.line.reserve(256);
    scratch.data.reserve(256);
    for (int section = 0; section < 3; ++section) {
        const uint16_t count = counts[section + 1];
        if (count == 0) continue;
        log.AddOutput(LogData, kSectionTitles[section], count);
        log.AddOutput(LogHeading, u"Name<20>Class<05>Type<05>TTL<06>Data");
        for (unsigned i = 0; i < count; ++i) {
            const size_t start = pos;
            pos += ReportRecord(log, reply, pos, scratch);
            if (reply.Failed()) {
                ReportBroken(log, start, length);
                return;
            }
        }
        log.AddOutput(LogBlank, nullptr);
    }
}

}  // namespace vexor
