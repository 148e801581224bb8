/*
 * Writes a comparison to the log as a table: a title, a heading, one row per server and, when the
 * answers differ, a block of records for each group. Numbers in angle brackets are cell stops, so
 * a row must carry the same stops as its heading. Server labels, the queried name and error texts
 * go through Cell, which keeps them from adding stops of their own.
 */
#include "present/comparison_rows.h"

#include <algorithm>
#include <cstdio>

#include "present/record_report.h"
#include "text/text_encoding.h"
#include "wire/message.h"
#include "wire/type_names.h"

namespace vexor {

namespace {

// Text that must stay one cell whatever it holds: its '<' and '\' lose their mark-up meaning.
std::u16string Cell(std::string_view text) {
    std::u16string out;
    for (char16_t c : Utf8ToUtf16(text)) {
        // For example, a<b becomes a\<b.
        if (c == u'<' || c == u'\\') out.push_back(u'\\');
        out.push_back(c);
    }
    return out;
}

const char16_t* StatusText(ServerStatus status) {
    switch (status) {
        case ServerStatus::Answered: return u"answered";
        case ServerStatus::TimedOut: return u"timed out";
        case ServerStatus::Failed: return u"failed";
        case ServerStatus::Aborted: return u"aborted";
    }
    // Reached only by a value outside the enumeration.
    return u"failed";
}

std::u16string ServerList(const Comparison& c, const std::vector<size_t>& group) {
    std::u16string out;
    for (size_t index : group) {
        if (!out.empty()) out += u", ";
        out += Cell(c.servers[index].shownAs);
    }
    return out;
}

void WriteGroupRecords(OutputLog& log, const ComparedServer& server) {
    Message message;
    ParseMessage(server.reply.data(), server.reply.size(), message);
    const auto answers = message.Records(MessageSection::Answer);
    // Without records there is no table to show, so the response code is given in its place.
    if (answers.empty()) {
        log.AddOutput(LogData, u"\tNo answer records (%S)", ResponseCodeMnemonic(server.rcode));
        return;
    }
    log.AddOutput(LogHeading, u"Name<20>Class<05>Type<10>TTL<10>Data");
    WireReader reader = message.Reader();
    for (const ResourceRecord& record : answers) ReportRecord(log, reader, record.owner);
}

}  // namespace

std::string MillisecondsText(double milliseconds) {
    char text[32];
    // Rounds to three decimals: 12.3456 gives "12.346".
    std::snprintf(text, sizeof text, "%.3f", milliseconds);
    return text;
}

void WriteComparisonRows(OutputLog& log, const Comparison& c) {
    // Taken before the batch is opened, so the batch is destroyed first and closes while the lock
    // is still held.
    std::lock_guard<std::mutex> lock(OutputLock());
    OutputBatch batch(log);
    const size_t answered = std::count_if(c.servers.begin(), c.servers.end(),
                                          [](const ComparedServer& s) { return s.status == ServerStatus::Answered; });
    std::u16string typeName;
    AppendZoneTypeName(typeName, c.type);
    log.AddOutput(LogBlank, nullptr);
    // The row number is kept so that the title can be brought into view once everything below it
    // is written. With one group or none the title says "they agree" if at least one server
    // answered, even if it was the only one.
    const int first = log.AddOutput(LogTitle, u"Comparison of %s %S %s: %u of %u servers answered, %s",
                                    Cell(Utf16ToUtf8(c.name)), ZoneClassName(c.klass), typeName,
                                    static_cast<unsigned>(answered), static_cast<unsigned>(c.servers.size()),
                                    c.groups.size() <= 1 ? std::u16string(answered == 0 ? u"no answer to compare" : u"they agree")
                                                         : Format(u"%u different answers", static_cast<unsigned>(c.groups.size())));
    // Repeated queries add the Fastest and Slowest columns; the heading and the rows below both
    // follow this flag.
    const bool spread = c.repeat > 1;
    if (spread)
        log.AddOutput(LogHeading, u"Server<30>Transport<10>Status<10>Code<10>Median ms<10>Fastest<10>Slowest<10>Group<06>Why");
    else
        log.AddOutput(LogHeading, u"Server<30>Transport<10>Status<10>Code<10>ms<10>Group<06>Why");
    for (const ComparedServer& s : c.servers) {
        std::u16string row = Cell(s.shownAs);
        row += Format(u"<30>%S<10>%s<10>", TransportLabel(s.transport), StatusText(s.status));
        // The code cell stays empty for a server that did not answer, as its stop is written
        // either way.
        if (s.status == ServerStatus::Answered) row += Utf8ToUtf16(ResponseCodeMnemonic(s.rcode));
        row += u"<10>";
        if (!s.samples.empty()) {
            row += Utf8ToUtf16(MillisecondsText(MedianOf(s.samples)));
            if (spread) {
                // Both iterators can be dereferenced because this branch has at least one sample.
                const auto [low, high] = std::minmax_element(s.samples.begin(), s.samples.end());
                row += u"<10>" + Utf8ToUtf16(MillisecondsText(*low)) + u"<10>" + Utf8ToUtf16(MillisecondsText(*high));
            }
        } else if (spread) {
            // Stands in for the two missing cells, so that Group and Why still fall under their
            // headings.
            row += u"<10><10>";
        }
        row += u"<10>";
        // Group 0 is shown as 1, matching the "Group 1" line further down; a negative group leaves
        // the cell empty.
        if (s.group >= 0) row += Format(u"%d", s.group + 1);
        row += u"<06>";
        row += Cell(s.error);
        // The row is already complete and may hold a '%' from a label or an error, so it is not
        // passed as a format to AddOutput.
        log.AddText(LogData, row, 0);
    }
    // With a single group the servers agree and no records are listed. Otherwise the first
    // member's reply speaks for its group, which therefore must not be empty.
    if (c.groups.size() > 1) {
        for (size_t g = 0; g < c.groups.size(); ++g) {
            log.AddOutput(LogBlank, nullptr);
            log.AddOutput(LogProgress, u"Group %u: %s", static_cast<unsigned>(g + 1), ServerList(c, c.groups[g]));
            WriteGroupRecords(log, c.servers[c.groups[g][0]]);
        }
    }
    log.AddOutput(LogBlank, nullptr);
    log.MakeVisible(first);
}

}  // namespace vexor
