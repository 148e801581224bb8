// The text vexor-query prints, written straight from the message in UTF-8, is byte for byte the
// text the window's rows give: the columns as the rows are laid out and coloured, and the data
// text of the JSON form and the zone-file form as their UTF-16 text converted. Over a varied
// corpus: the codec benchmark's replies, the fuzz corpora, hostile names and text, and records
// of every type the report knows (data that reads as the type's layout, and data that does not).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../../bench/sample_replies.h"
#include "../hostile_names.h"
#include "codec_test_support.h"
#include "reply_json_tree.h"
#include "output/markup_layout.h"
#include "output/output_log.h"
#include "output/row_columns.h"
#include "present/message_json.h"
#include "present/record_data.h"
#include "present/record_layouts.h"
#include "present/report_columns.h"
#include "present/response_report.h"
#include "text/text_encoding.h"
#include "text/text_out.h"
#include "wire/message.h"
#include "wire/record_types.h"

namespace vexor {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::Labels;
using testing::Name;
using testing::Str;
using testing::U16;
using testing::U32;

struct Sample {
    std::string label;
    Bytes wire;
};

// A reply with one question and the given records, all in the answer section but `additional`.
Bytes Reply(const Bytes& owner, const std::vector<std::pair<uint16_t, Bytes>>& answers,
            const std::vector<std::pair<uint16_t, Bytes>>& additional = {}) {
    Bytes m = Cat({U16(0x1234), U16(0x8580), U16(1), U16(static_cast<unsigned>(answers.size())), U16(0),
                   U16(static_cast<unsigned>(additional.size())), owner, U16(1), U16(1)});
    auto add = [&](uint16_t type, const Bytes& rdata, bool first) {
        // The first record repeats the owner; the others point to it.
        const Bytes name = first ? owner : Bytes{0xC0, 0x0C};
        const Bytes fixed = Cat({U16(type), U16(type == 41 ? 1232 : 1), U32(type == 41 ? 0x8000 : 3600),
                                 U16(static_cast<unsigned>(rdata.size()))});
        m.insert(m.end(), name.begin(), name.end());
        m.insert(m.end(), fixed.begin(), fixed.end());
        m.insert(m.end(), rdata.begin(), rdata.end());
    };
    for (size_t i = 0; i < answers.size(); ++i) add(answers[i].first, answers[i].second, i == 0);
    for (const auto& [type, rdata] : additional) add(type, rdata, false);
    return m;
}

Bytes BytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A name whose one label is the given bytes (cut to 63).
Bytes OneLabel(std::string_view bytes, std::string_view rest) {
    const std::string_view label = bytes.substr(0, 63);
    return Cat({Bytes{static_cast<uint8_t>(label.size())}, BytesOf(label), Name(rest)});
}

// Pieces record data is made of, so that random joins often read as a type's layout.
const std::vector<Bytes>& Pieces() {
    static const std::vector<Bytes> pieces = {
        {0x00},
        {0x01},
        {0x08},
        {0x0D},
        U16(0x0101),
        U16(443),
        U32(0x5F000000),
        U32(0xC0000201),
        Name("mail.example.test"),
        {0xC0, 0x0C},
        Name(""),
        Str("hello world"),
        Str("a\"b;c(d)\\e<f,g"),
        Str("h2"),
        Str("caf\xC3\xA9"),
        Str("\x01\x7F\xFF"),
        Bytes(16, 0xAB),
        Bytes(20, 0x5A),
        Bytes(4, 0x7F),
        Cat({Bytes{0x14}, Bytes(20, 0x33)}),                 // a length-prefixed hash
        Cat({Bytes{0x00, 0x06, 0x62, 0x01, 0x80, 0x08, 0x00, 0x03}}),  // a type bitmap
        Cat({U16(1), U16(3), Bytes{0x02}, BytesOf("h2")}),   // an SvcParam: alpn
        Cat({U16(3), U16(2), U16(8443)}),                    // port
        Cat({U16(4), U16(4), U32(0xC0000201)}),              // ipv4hint
        Bytes(100, 0x42),                                    // a key or a signature: wraps
        Bytes(300, 0x91),
    };
    return pieces;
}

// Data for every type of the table (and a few codes it does not know): random joins of the
// pieces, the joins that read as the type's layout kept first, then some that do not.
std::vector<Sample> EveryTypeSamples() {
    std::vector<Sample> samples;
    std::mt19937 random(26);
    std::vector<uint16_t> types;
    for (const RecordType& t : RecordTypes()) types.push_back(t.code);
    types.insert(types.end(), {0, 41, 260, 65280, 65535});
    const Bytes owner = Name("www.example.test");
    for (const uint16_t type : types) {
        std::vector<Bytes> kept;
        size_t misses = 0;
        for (int attempt = 0; attempt < 3000 && kept.size() < 4; ++attempt) {
            Bytes rdata;
            const int pieces = static_cast<int>(random() % 7);
            for (int i = 0; i < pieces; ++i) {
                const Bytes& p = Pieces()[random() % Pieces().size()];
                rdata.insert(rdata.end(), p.begin(), p.end());
            }
            if (rdata.size() > 65000) continue;
            const Bytes wire = Reply(owner, {{type, rdata}});
            Message message;
            ParseMessage(wire.data(), wire.size(), message);
            if (message.Records().empty()) continue;
            const ResourceRecord& r = message.Records()[0];
            std::u16string text;
            const bool layout = AppendRecordLayout(type, message.Reader(), r.rdata, r.rdLength, text);
            if (layout || misses++ < 2) kept.push_back(rdata);
        }
        std::vector<std::pair<uint16_t, Bytes>> records;
        for (const Bytes& rdata : kept) records.emplace_back(type, rdata);
        samples.push_back({"type " + std::to_string(type), Reply(owner, records)});
    }
    return samples;
}

std::vector<Sample> HostileSamples() {
    std::vector<Sample> samples;
    for (const test::HostileName& h : test::kHostileNames) {
        const Bytes owner = OneLabel(h.typed, "test");
        samples.push_back({std::string("hostile ") + h.label,
                           Reply(owner, {{16, Str(h.typed.substr(0, 255))},
                                         {5, OneLabel(h.typed, "")},
                                         {13, Cat({Str(h.typed.substr(0, 255)), Str("os")})},
                                         {257, Cat({Bytes{0, 5}, BytesOf("issue"), BytesOf(h.typed)})}})});
    }
    // Names with a Unicode form, one whose labels are long enough to push the columns, and an
    // answer with an OPT record and EDNS options.
    samples.push_back({"unicode forms", Reply(Name("xn--bcher-kva.xn--caf-dma.test"),
                                              {{1, U32(0xC0000201)}, {5, Name("xn--nxasmq6b.test")}})});
    samples.push_back({"long owner", Reply(Name(std::string(63, 'a') + "." + std::string(40, 'b') + ".test"),
                                           {{1, U32(0xC0000201)}, {65535, Bytes(3, 1)}})});
    samples.push_back({"opt options", Reply(Name("test"), {{1, U32(0x01020304)}},
                                            {{41, Cat({U16(3), U16(4), BytesOf("ns\x01" "1"), U16(15), U16(6),
                                                       U16(3), BytesOf("stale"), U16(99), U16(0), U16(7)})}})});
    return samples;
}

// A reply built record by record, each record's data placed where `At` says, so that later names
// can point to it.
class ReplyBuilder {
public:
    ReplyBuilder(const Bytes& question, std::array<unsigned, 3> counts)
        : m_(Cat({U16(0x4A3C), U16(0x8180), U16(1), U16(counts[0]), U16(counts[1]), U16(counts[2]), question,
                  U16(1), U16(1)})) {}
    // Appends a record; returns where its data begins.
    size_t Add(const Bytes& owner, uint16_t type, const Bytes& rdata) {
        const Bytes fixed = Cat({U16(type), U16(1), U32(300), U16(static_cast<unsigned>(rdata.size()))});
        m_.insert(m_.end(), owner.begin(), owner.end());
        m_.insert(m_.end(), fixed.begin(), fixed.end());
        const size_t at = m_.size();
        m_.insert(m_.end(), rdata.begin(), rdata.end());
        return at;
    }
    size_t Size() const { return m_.size(); }
    const Bytes& Wire() const { return m_; }

private:
    Bytes m_;
};

Bytes PointerTo(size_t offset) { return {static_cast<uint8_t>(0xC0 | offset >> 8), static_cast<uint8_t>(offset)}; }

// Names that point to a name the JSON document has written elsewhere, which it copies: an owner
// pointing to a CNAME's target in another section, a target that needs escapes or has a Unicode
// form (its data shows that form, an owner pointing to it does not), data that is a lone pointer
// to the question or to such a target, and a name reached through one pointer more than a name
// may take (which must not read).
std::vector<Sample> CopiedNameSamples() {
    std::vector<Sample> samples;
    {
        ReplyBuilder r(Name("www.example.test"), {1, 1, 1});
        const size_t target = r.Add(PointerTo(12), 5, OneLabel("a\"b\\c d\x01\xC3\xA9", "test"));
        const size_t ns = r.Add(PointerTo(target), 2, Cat({Labels("ns"), PointerTo(target)}));
        r.Add(PointerTo(ns), 1, U32(0xC0000201));
        samples.push_back({"copied names across sections, with escapes", r.Wire()});
    }
    {
        ReplyBuilder r(Name("example.test"), {5, 0, 0});
        const size_t target = r.Add(PointerTo(12), 5, Name("xn--bcher-kva.test"));
        r.Add(PointerTo(target), 1, U32(0xC0000201));
        r.Add(PointerTo(12), 5, PointerTo(target));
        r.Add(PointerTo(12), 12, PointerTo(12));
        r.Add(PointerTo(target), 5, PointerTo(target));
        samples.push_back({"copied names with a Unicode form", r.Wire()});
    }
    // Pointers that each point to the one before, the first to the question; an owner "b" then
    // the last pointer; a CNAME whose data points to that owner: one hop more than the owner took.
    for (const unsigned chain : {126u, 127u}) {
        ReplyBuilder r(Name("test"), {3, 0, 0});
        Bytes cells = PointerTo(12);
        const size_t first = r.Size() + 12;  // after the first record's owner (2) and fixed fields
        for (unsigned k = 1; k < chain; ++k) cells = Cat({cells, PointerTo(first + 2 * (k - 1))});
        r.Add(PointerTo(12), 65280, cells);
        const size_t owner = r.Size();
        r.Add(Cat({Labels("b"), PointerTo(first + 2 * (chain - 1))}), 1, U32(0xC0000201));
        r.Add(PointerTo(12), 5, PointerTo(owner));
        samples.push_back({"an owner after " + std::to_string(chain + 1) + " pointers, then a name pointing to it",
                           r.Wire()});
    }
    return samples;
}

std::vector<Sample> FileSamples(const char* folder) {
    std::vector<Sample> samples;
    const std::filesystem::path dir = std::filesystem::path(VEXOR_TEST_DATA_DIR) / "fuzz" / "corpus" / folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        samples.push_back({std::string(folder) + "/" + entry.path().filename().string(),
                           Bytes(std::istreambuf_iterator<char>(file), {})});
    }
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.label < b.label; });
    return samples;
}

std::vector<Sample> Corpus() {
    std::vector<Sample> all;
    for (const bench::SampleReply& r : bench::SampleReplies()) all.push_back({"bench " + r.key, r.wire});
    for (const char* folder : {"fuzz_report_response", "fuzz_decode_name", "fuzz_transfer"})
        for (Sample& s : FileSamples(folder)) all.push_back(std::move(s));
    for (Sample& s : HostileSamples()) all.push_back(std::move(s));
    for (Sample& s : CopiedNameSamples()) all.push_back(std::move(s));
    for (Sample& s : EveryTypeSamples()) all.push_back(std::move(s));
    // Every reply cut short at a few places: what could be read, then the error row.
    const size_t whole = all.size();
    for (size_t i = 0; i < whole; ++i) {
        for (const size_t cut : {size_t{11}, size_t{40}, all[i].wire.size() * 2 / 3, all[i].wire.size() - 1}) {
            if (cut >= all[i].wire.size()) continue;
            all.push_back({all[i].label + " cut at " + std::to_string(cut), Bytes(all[i].wire.begin(), all[i].wire.begin() + static_cast<long>(cut))});
        }
    }
    return all;
}

// The columns as printed through the rows: the report into a log, each row laid out.
std::string ColumnsThroughRows(const Message& message, bool colour) {
    OutputLog log;
    ReportResponse(log, message);
    std::string out;
    for (size_t i = 0; i < log.Size(); ++i)
        log.WithRow(i, [&](const OutputRowView& row) { AppendPrintedRow(out, row, colour); });
    return out;
}

// The data text of every record as the JSON form shows it (the cells' text, a line per row)
// and as a zone file does, through UTF-16 and straight in UTF-8.
void ExpectSameRecordTexts(const Message& message) {
    for (const ResourceRecord& r : message.Records()) {
        SCOPED_TRACE("record of type " + std::to_string(r.type) + " at " + std::to_string(r.owner));
        WireReader wide = message.Reader();
        std::u16string rows;
        AppendRecordData(r.type, wide, r.rdata, r.rdLength, rows);
        // The cells' text, a line per row, as the JSON form took it from the rows.
        std::u16string plain;
        for (size_t start = 0; start <= rows.size();) {
            const size_t end = std::min(rows.find(u'\n', start), rows.size());
            if (start > 0) plain.push_back(u'\n');
            for (const MarkupCell& cell : LayoutMarkup(std::u16string_view(rows).substr(start, end - start)))
                plain += cell.text;
            start = end + 1;
        }
        WireReader narrow = message.Reader();
        std::string text;
        {
            Utf8Text utf8(text);
            AppendRecordData(r.type, narrow, r.rdata, r.rdLength, utf8);
        }
        EXPECT_EQ(text, Utf16ToUtf8(plain));
        EXPECT_EQ(narrow.Failed(), wide.Failed());

        std::u16string zoneWide;
        bool genericWide = false;
        const bool wideOk = AppendZoneRecordData(r.type, message.Reader(), r.rdata, r.rdLength, zoneWide, &genericWide);
        std::string zone;
        bool generic = false;
        {
            Utf8Text zoneNarrow(zone);
            EXPECT_EQ(AppendZoneRecordData(r.type, message.Reader(), r.rdata, r.rdLength, zoneNarrow, &generic),
                      wideOk);
        }
        EXPECT_EQ(generic, genericWide);
        EXPECT_EQ(zone, Utf16ToUtf8(zoneWide));
    }
}

TEST(PrintedText, IsTheRowsTextByteForByte) {
    const std::vector<Sample> corpus = Corpus();
    ColumnsScratch scratch;  // kept from reply to reply, as vexor-query keeps it
    for (const Sample& sample : corpus) {
        SCOPED_TRACE(sample.label);
        Message message;
        ParseMessage(sample.wire.data(), sample.wire.size(), message);
        for (const bool colour : {false, true}) {
            std::string direct = "kept";  // appended to, never replaced
            AppendReportColumns(direct, message, colour, scratch);
            EXPECT_EQ(direct, "kept" + ColumnsThroughRows(message, colour)) << (colour ? "in colour" : "plain");
        }
        ExpectSameRecordTexts(message);
        // The JSON document, streamed, against the tree it was dumped from; the source's text
        // too may be anything.
        for (const ReplySource& source : {ReplySource{"192.0.2.53", 53, "udp", 7},
                                          ReplySource{"a\"b\\c\x01\x1f\x7f\n\t\xC3\xA9\xFF\xE2\x82", 853, "tls", 0}})
            EXPECT_EQ(ReplyAsJson(message, source), test::ReplyAsJsonTree(message, source)) << source.server;
    }
}

}  // namespace
}  // namespace vexor
