// libFuzzer target: any bytes as a received reply, read into a message (kept from input to input,
// with the report's scratch, as a program reporting many replies keeps them), then reported from
// it into a fresh log, as the columns vexor-query prints and as its JSON document, which is held
// byte for byte to the tree it was first dumped from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../core/reply_json_tree.h"
#include "output/output_log.h"
#include "output/row_columns.h"
#include "present/message_json.h"
#include "present/report_columns.h"
#include "present/response_report.h"
#include "wire/message.h"

namespace {

// Characters that could break a row or drive a terminal. The only one the report writes itself
// is the TAB that leads an indented row.
bool Unsafe(char16_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// The cell tags of a row as the layout reads them ("<" two digits ">" or "<L>", "<C>", "<R>";
// a backslash and the character after it are text), joined.
std::u16string Tags(std::u16string_view text) {
    std::u16string tags;
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    for (size_t p = 0; p < text.size(); ++p) {
        if (text[p] == u'\\') {
            ++p;
        } else if (text[p] == u'<' && p + 2 < text.size() && text[p + 2] == u'>' &&
                   (text[p + 1] == u'L' || text[p + 1] == u'C' || text[p + 1] == u'R')) {
            tags.append(text.substr(p, 3));
        } else if (text[p] == u'<' && p + 3 < text.size() && digit(text[p + 1]) && digit(text[p + 2]) &&
                   text[p + 3] == u'>') {
            tags.append(text.substr(p, 4));
        }
    }
    return tags;
}

// A row's tags are the report's own: none, the continuation stop at the start of a record's
// next line, or the four stops of the column heading and of a record line.
bool OwnTags(std::u16string_view text) {
    const std::u16string tags = Tags(text);
    if (tags.empty()) return true;
    if (tags == u"<45>") return text.substr(0, 4) == u"<45>";
    return tags == u"<20><05><10><10>";
}

}  // namespace

// Every view of the message lies within the received bytes, in order, and the counts hold.
void CheckMessage(const vexor::Message& m, size_t size) {
    if (m.Size() != size) std::abort();
    if (!m.HasHeader()) {
        if (size >= vexor::kMessageHeaderSize || m.Complete() || !m.Records().empty()) std::abort();
        return;
    }
    const auto& counts = m.Header().counts;
    if (m.Questions().size() > counts[0]) std::abort();
    size_t end = vexor::kMessageHeaderSize;
    for (const vexor::Question& q : m.Questions()) {
        if (q.name < end || q.name >= size) std::abort();
        end = q.name + 5u;
    }
    size_t read = 0;
    for (int s = 0; s < 3; ++s) {
        const auto section = static_cast<vexor::MessageSection>(s);
        for (const vexor::ResourceRecord& r : m.Records(section)) {
            if (r.section != section || r.owner < end || r.End() > size || r.rdata < r.owner + 11u) std::abort();
            end = r.End();
        }
        if (m.Records(section).size() > counts[s + 1]) std::abort();
        read += m.Records(section).size();
    }
    if (read != m.Records().size()) std::abort();
    if (m.Complete() != (m.Questions().size() == counts[0] && read == size_t{counts[1]} + counts[2] + counts[3]))
        std::abort();
    if (!m.Complete() && (m.MalformedAt() < end || m.MalformedAt() > size)) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vexor::Message message;
    static vexor::ReportScratch scratch;
    static vexor::ColumnsScratch columns;
    vexor::ParseMessage(data, size, message);
    CheckMessage(message, size);
    vexor::OutputLog log;
    vexor::ReportResponse(log, message, scratch);
    // A report ends at its first error row; no row holds a line feed or another control
    // character (but the leading TAB of an indented row), and no cell tag comes from the reply.
    int errors = 0;
    const size_t rows = log.Size();
    for (size_t i = 0; i < rows; ++i) {
        log.WithRow(i, [&](const vexor::OutputRowView& row) {
            if (row.kind == vexor::LogError) ++errors;
            for (size_t k = 0; k < row.text.size(); ++k) {
                if (Unsafe(row.text[k]) && !(k < static_cast<size_t>(row.indent) && row.text[k] == u'\t')) std::abort();
            }
            if (!OwnTags(row.text)) std::abort();
        });
    }
    if (errors > 1) std::abort();
    if (errors == 1) {
        log.WithRow(rows - 1, [](const vexor::OutputRowView& row) {
            if (row.kind != vexor::LogError) std::abort();
        });
    }
    // The columns written from the message are the rows laid out, byte for byte, in colour too.
    for (const bool colour : {false, true}) {
        std::string direct;
        vexor::AppendReportColumns(direct, message, colour, columns);
        std::string laidOut;
        for (size_t i = 0; i < rows; ++i)
            log.WithRow(i, [&](const vexor::OutputRowView& row) { vexor::AppendPrintedRow(laidOut, row, colour); });
        if (direct != laidOut) std::abort();
    }
    // The JSON document (its EDNS fields too) reads no byte beyond the message, holds no raw
    // control character, and is the reference tree's dump: the names it copies from where it
    // wrote them are the names read again.
    const vexor::ReplySource source{"127.0.0.1", 53, "udp", 0};
    const std::string json = vexor::ReplyAsJson(message, source);
    for (const char c : json)
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    if (json != vexor::test::ReplyAsJsonTree(message, source)) std::abort();
    return 0;
}
