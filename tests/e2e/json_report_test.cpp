// vexor-query's JSON document of one reply, from wire bytes written by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "present/message_json.h"
#include "present/record_data.h"
#include "text/text_encoding.h"

namespace vexor {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Header(uint16_t answers) {
    return {0x12, 0x34,  // ID
            0x85, 0x80,  // QR, opcode 0, AA, RD; RA
            0x00, 0x01, 0x00, static_cast<uint8_t>(answers), 0x00, 0x00, 0x00, 0x00,
            0x01, 't', 0x01, 'x', 0x00, 0x00, 0x10, 0x00, 0x01};  // t.x TXT IN
}

// A TXT record for t.x (a pointer to the question's name), TTL 60.
void AddText(Bytes& m, const Bytes& rdata) {
    const Bytes fixed = {0xC0, 0x0C, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x3C,
                         0x00, static_cast<uint8_t>(rdata.size())};
    m.insert(m.end(), fixed.begin(), fixed.end());
    m.insert(m.end(), rdata.begin(), rdata.end());
}

nlohmann::json Parse(const std::string& text) {
    // No raw control byte reaches the output: they are all written as escapes.
    for (unsigned char c : text) EXPECT_GE(c, 0x20) << text;
    return nlohmann::json::parse(text, nullptr, false);
}

// Control bytes, quotes, backslashes and bytes that are not UTF-8 in a TXT string still give a
// valid document whose text is the report's text.
TEST(JsonReport, HostileTextStaysValidJson) {
    const Bytes rdata = {12, 'a', 0x01, 0x1B, '[', '3', '1', 'm', '"', '\\', 0xFF, 0xFE, 0xC3,
                         3,  0xE2, 0x82, 0x00};
    Bytes m = Header(1);
    AddText(m, rdata);
    const nlohmann::json doc = Parse(ReplyAsJson(m, {"127.0.0.77", 53, "udp", 7}));
    ASSERT_FALSE(doc.is_discarded());
    EXPECT_EQ(doc["ID"], 0x1234);
    EXPECT_EQ(doc["QR"], true);
    EXPECT_EQ(doc["AA"], true);
    EXPECT_EQ(doc["RD"], true);
    EXPECT_EQ(doc["RA"], true);
    EXPECT_EQ(doc["RCODEname"], "NOERROR");
    EXPECT_EQ(doc["questionRRs"][0]["NAME"], "t.x");
    EXPECT_EQ(doc["questionRRs"][0]["TYPEname"], "TXT");
    ASSERT_EQ(doc["answerRRs"].size(), 1u);
    const nlohmann::json& rr = doc["answerRRs"][0];
    EXPECT_EQ(rr["NAME"], "t.x");
    EXPECT_EQ(rr["TTL"], 60);
    EXPECT_EQ(rr["RDLENGTH"], rdata.size());
    EXPECT_EQ(rr["RDATAHEX"], "0C61011B5B33316D225CFFFEC303E28200");

    WireReader reader(m.data(), m.size());
    std::u16string shown;
    FormatRecordData(16, reader, m.size() - rdata.size(), static_cast<uint16_t>(rdata.size()), shown);
    const size_t cut = shown.find(u"\n<45>");
    ASSERT_NE(cut, std::u16string::npos);
    // The report's two lines, without the cell stop of its layout.
    EXPECT_EQ(rr["rdataTXT"], Utf16ToUtf8(shown.substr(0, cut)) + "\n" + Utf16ToUtf8(shown.substr(cut + 5)));
    EXPECT_EQ(doc["messageSize"], m.size());
    EXPECT_EQ(doc["milliseconds"], 7);
    EXPECT_FALSE(doc.contains("malformedAt"));
}

// A reply that ends early keeps what could be read and says where it broke off.
TEST(JsonReport, ShortReplies) {
    struct Case {
        const char* label;
        Bytes message;
        size_t answersRead;
        size_t malformedAt;
    };
    Bytes questionCut = Header(0);
    questionCut.resize(questionCut.size() - 3);  // the name and half the type
    Bytes two = Header(2);
    AddText(two, {2, 'o', 'k'});
    const size_t secondRecord = two.size();
    AddText(two, {5, 'c', 'u', 't'});  // claims 5 bytes, 3 are there: the RDATA runs past the end
    two.resize(two.size() - 2);
    // A record whose data holds a name pointing past the received bytes ends the document there.
    Bytes dataPointsAway = Header(2);
    AddText(dataPointsAway, {2, 'o', 'k'});
    const size_t cnameRecord = dataPointsAway.size();
    const Bytes cname = {0xC0, 0x0C, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x3C,  // CNAME IN, TTL 60
                         0x00, 0x02, 0xC3, 0xFF};                                      // a pointer to 1023
    dataPointsAway.insert(dataPointsAway.end(), cname.begin(), cname.end());
    const Case cases[] = {
        {"header cut", {0x12, 0x34, 0x81}, 0, 0},
        {"question cut", questionCut, 0, 12},
        {"second record cut", two, 1, secondRecord},
        {"name in record data pointing past the end", dataPointsAway, 1, cnameRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const nlohmann::json doc = Parse(ReplyAsJson(c.message, {"::1", 5300, "tcp", 0}));
        ASSERT_FALSE(doc.is_discarded());
        EXPECT_EQ(doc["malformedAt"], c.malformedAt);
        EXPECT_EQ(doc.contains("answerRRs") ? doc["answerRRs"].size() : 0u, c.answersRead);
        EXPECT_EQ(doc["messageSize"], c.message.size());
        EXPECT_EQ(doc["server"], "::1");
        EXPECT_EQ(doc["port"], 5300);
    }
}

// The OPT pseudo-record is the message's EDNS fields, not a record: "EDNS0" holds them and its
// options as the report decodes them; one that object cannot stand for keeps its raw fields.
TEST(JsonReport, OptRecordAsEdnsFields) {
    // An OPT record: root owner, payload size 1232, extended RCODE / version / flags from `ttl`.
    auto withOpt = [](uint8_t headerRcode, uint32_t ttl, const Bytes& options) {
        Bytes m = Header(0);
        m[3] = static_cast<uint8_t>((m[3] & 0xF0) | headerRcode);
        m[11] = 1;  // ARCOUNT
        const Bytes fixed = {0x00, 0x00, 0x29, 0x04, 0xD0, static_cast<uint8_t>(ttl >> 24), static_cast<uint8_t>(ttl >> 16),
                             static_cast<uint8_t>(ttl >> 8), static_cast<uint8_t>(ttl), 0x00,
                             static_cast<uint8_t>(options.size())};
        m.insert(m.end(), fixed.begin(), fixed.end());
        m.insert(m.end(), options.begin(), options.end());
        return m;
    };
    const Bytes options = {0x00, 0x03, 0x00, 0x04, 'n', 's', '<', '\n',             // NSID
                           0x00, 0x0F, 0x00, 0x05, 0x00, 0x12, 'b', 'a', 0x01,      // EDE 18 "ba\1"
                           0xFD, 0xE9, 0x00, 0x02, 0x01, 0x02,                      // option 65001
                           0x00, 0x0C, 0x00, 0x00};                                 // empty Padding
    struct Case {
        const char* label;
        Bytes message;
        const char* member;
        nlohmann::json edns;
    };
    const Case cases[] = {
        {"options, DO and another flag", withOpt(3, 0x0000C000, options), "EDNS0",
         {{"FLAGS", {"DO", "BIT1"}},
          {"RCODE", "NXDOMAIN"},
          {"UDPSIZE", 1232},
          {"NSIDHEX", "6E733C0A"},
          {"NSID", "ns\\<\\010"},
          {"EDE", {{"INFO-CODE", 18}, {"Purpose", "Prohibited"}, {"EXTRA-TEXT", "ba\\001"}}},
          {"OPT65001", "0102"},
          {"OPT12", ""}}},
        {"extended RCODE", withOpt(7, 0x01000000, {}), "EDNS0",
         {{"FLAGS", nlohmann::json::array()}, {"RCODE", "BADCOOKIE"}, {"UDPSIZE", 1232}}},
        {"unnamed RCODE", withOpt(0, 0xFF000000, {}), "EDNS0",
         {{"FLAGS", nlohmann::json::array()}, {"RCODE", "RCODE4080"}, {"UDPSIZE", 1232}}},
        {"version 1", withOpt(0, 0x00018000, {}), "EDNS",
         {{"NAME", ""}, {"TTL", 0x00018000}, {"CLASS", 1232}, {"TYPE", 41}, {"RDATAHEX", ""}, {"VERSION", 1}}},
        {"option running past the data", withOpt(0, 0, {0x00, 0x03, 0x00, 0x09, 'x'}), "EDNS",
         {{"NAME", ""}, {"TTL", 0}, {"CLASS", 1232}, {"TYPE", 41}, {"RDATAHEX", "0003000978"}, {"VERSION", 0}}},
        {"an option twice", withOpt(0, 0, {0x00, 0x0C, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00}), "EDNS",
         {{"NAME", ""}, {"TTL", 0}, {"CLASS", 1232}, {"TYPE", 41}, {"RDATAHEX", "000C0000000C0000"}, {"VERSION", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const nlohmann::json doc = Parse(ReplyAsJson(c.message, {"127.0.0.77", 53, "udp", 1}));
        ASSERT_FALSE(doc.is_discarded());
        EXPECT_EQ(doc["ARCOUNT"], 1);
        EXPECT_TRUE(doc["additionalRRs"].empty());  // not a record of class 1232
        EXPECT_EQ(doc[c.member], c.edns) << doc.dump();
        EXPECT_FALSE(doc.contains("malformedAt"));
    }
}

}  // namespace
}  // namespace vexor
