// Every record type the table of record layouts reads, asked of the fixture's nsd: the report's
// Data column must read back as the zone file wrote the record (tests/data/vexor.test.zone, the
// records under types.vexor.test).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "cli/cli_options.h"
#include "wire/type_names.h"
#include "e2e_support.h"

namespace vexor::e2e {
namespace {

struct ZoneRecord {
    std::string owner;     // "dnskey.types.vexor.test"
    std::string type;      // as the zone writes it: "DNSKEY", "TYPE27"
    std::string data;      // the zone's presentation of the data
    friend void PrintTo(const ZoneRecord& r, std::ostream* os) { *os << r.owner << " " << r.type; }
};

std::string Collapsed(const std::string& text) {
    std::istringstream in(text);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

// The records under types.vexor.test. One in the generic form (a type the server cannot read)
// carries its presentation in the comment after ';'.
std::vector<ZoneRecord> ZoneRecords() {
    std::vector<ZoneRecord> out;
    std::ifstream zone(VEXOR_TEST_DATA_DIR "/vexor.test.zone");
    const std::regex line(R"(^([a-z0-9]+)\.types\s+IN\s+(\S+)\s+(.*)$)");
    std::string text;
    while (std::getline(zone, text)) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        std::string data = m[3];
        if (data.rfind("\\#", 0) == 0) data = data.substr(data.find(';') + 1);
        out.push_back({m[1].str() + ".types.vexor.test", m[2], Collapsed(data)});
    }
    return out;
}

// The record's Data column: its row's text after the TTL, then its continuation rows. A key or
// signature wrapped over several rows is joined back into one word; the note after ';' (the
// algorithm's name, the key tag) is not part of the zone's text.
std::string DataColumn(const std::vector<std::string>& rows, const std::string& prefix) {
    const int at = IndexOf(rows, prefix);
    if (at < 0) return "(no record row)";
    std::string first = rows[static_cast<size_t>(at)];
    first = first.substr(prefix.size());
    if (const size_t note = first.find(" ; "); note != std::string::npos) first.resize(note);
    std::string rest;
    for (size_t i = static_cast<size_t>(at) + 1; i < rows.size() && rows[i].rfind("<45>", 0) == 0; ++i)
        rest += rows[i].substr(4);
    // A key that is the record's only field starts on the record's own row.
    return Collapsed(first + (first.find(' ') == std::string::npos ? "" : " ") + rest);
}

class RecordTypesE2E : public ::testing::TestWithParam<ZoneRecord> {};

TEST_P(RecordTypesE2E, ReadsBackAsTheZoneWroteIt) {
    const ZoneRecord& r = GetParam();
    const auto type = ParseRecordType(r.type);
    ASSERT_TRUE(type.has_value());
    OutputLog log;
    const QueryOutcome o = RunToEnd(log, Request(Utf8ToUtf16(r.owner), {*type}, {FixtureServer()}), 2);
    ASSERT_TRUE(o.answered);
    const auto rows = Texts(log);
    std::u16string mnemonic;
    AppendTypeName(mnemonic, *type);
    EXPECT_EQ(DataColumn(rows, r.owner + "<20>IN<05>" + Utf16ToUtf8(mnemonic) + "<10>3600<10>"), r.data);
}

INSTANTIATE_TEST_SUITE_P(Zone, RecordTypesE2E, ::testing::ValuesIn(ZoneRecords()),
                         [](const ::testing::TestParamInfo<ZoneRecord>& info) {
                             return info.param.owner.substr(0, info.param.owner.find('.'));
                         });

// The zone holds a record of every type the issue lists; one that went missing from it would
// silently drop out of the table above.
TEST(RecordTypesE2E, ZoneCoversEveryNewType) {
    std::string owners;
    for (const ZoneRecord& r : ZoneRecords()) owners += r.owner.substr(0, r.owner.find('.')) + " ";
    for (const char* name : {"rp", "afsdb", "x25", "isdn", "rt", "nsap", "sig", "key", "px", "gpos", "loc", "nxt",
                             "naptr", "kx", "cert", "a6", "dname", "ds", "rrsig", "nsec", "dnskey", "dhcid", "tkey",
                             "tsig", "sshfp", "ipseckey", "nsec3param", "tlsa", "smimea", "cds", "cdnskey",
                             "openpgpkey", "csync", "zonemd", "svcb", "https", "spf", "eui48", "eui64", "uri", "caa"})
        EXPECT_NE(owners.find(std::string(name) + " "), std::string::npos) << name;
}

}  // namespace
}  // namespace vexor::e2e
