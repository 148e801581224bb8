/*
 * Turns one DNS reply in wire form into a single-line JSON document. ReplyAsJson walks the message
 * from front to back with one reader and one running position: header, questions, then the three
 * record sections, each step starting where the last one ended. ReadRecord moves that position
 * only when a whole record was read, so on a failure it still marks the start of the bad one.
 * Reading stops there, but what was read before it, the raw bytes and the source details are still
 * written.
 */
#include "cli/json_report.h"

#include <nlohmann/json.hpp>

#include "wire/name_decoding.h"
#include "present/record_data.h"
#include "wire/type_names.h"
#include "wire/wire_reader.h"
#include "output/markup_layout.h"
#include "text/text_encoding.h"

namespace vexor {

namespace {

using Json = nlohmann::ordered_json;  // members in the order they are written

constexpr size_t kHeaderSize = 12;

// Codes 0 to 10 have a name; 11 to 15 give nullptr, and the caller then leaves RCODEname out.
const char* ResponseCodeName(unsigned rcode) {
    static constexpr const char* kNames[] = {"NOERROR",  "FORMERR", "SERVFAIL", "NXDOMAIN", "NOTIMP", "REFUSED",
                                             "YXDOMAIN", "YXRRSET", "NXRRSET",  "NOTAUTH",  "NOTZONE"};
    return rcode < std::size(kNames) ? kNames[rcode] : nullptr;
}

std::string Hex(const uint8_t* bytes, size_t n) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

// The name at `position` as the report shows it; `used` gets the bytes it takes there.
std::string NameText(WireReader& reply, size_t position, size_t& used) {
    // `chars` starts at 0, so the view below covers only what the decoder reports as written to
    // this uninitialised buffer.
    char16_t name[kNameChars];
    size_t chars = 0;
    used = DecodeName(reply, position, name, kNameChars, &chars);
    return Utf16ToUtf8(std::u16string_view(name, chars));
}

// The Data column's text without its layout: the cells' text, one line per report line.
std::string DataText(std::u16string_view marked) {
    std::u16string text;
    size_t start = 0;
    // `<=` rather than `<` gives empty text one pass and keeps an empty last line. For "a\nb"
    // (size 3) the passes start at 0 and 2, and the next start, 4, ends the loop.
    while (start <= marked.size()) {
        const size_t end = std::min(marked.find(u'\n', start), marked.size());
        if (start > 0) text.push_back(u'\n');
        for (const MarkupCell& cell : LayoutMarkup(marked.substr(start, end - start))) text += cell.text;
        start = end + 1;
    }
    return Utf16ToUtf8(text);
}

// The registry's mnemonics, which scripts expect; the report's own names differ for a few.
// A code without one gets the generic form of RFC 3597 ("TYPE65280", "CLASS5").
std::string TypeMnemonic(uint16_t type) {
    if (type == 16) return "TXT";
    const char16_t* name = TypeName(type);
    return name != nullptr ? Utf16ToUtf8(name) : "TYPE" + std::to_string(type);
}

std::string ClassMnemonic(uint16_t klass) {
    switch (klass) {
        case 1: return "IN";
        case 3: return "CH";
        case 4: return "HS";
        case 254: return "NONE";
        case 255: return "ANY";
        default: return "CLASS" + std::to_string(klass);
    }
}

// The members appear in this order, after NAME, in questions and records alike.
void AddTypeAndClass(Json& object, uint16_t type, uint16_t klass) {
    object["TYPE"] = type;
    object["TYPEname"] = TypeMnemonic(type);
    object["CLASS"] = klass;
    object["CLASSname"] = ClassMnemonic(klass);
}

// Reads one record at `pos` into `out`; false (pos unchanged) when it does not lie within the reply.
bool ReadRecord(WireReader& reply, size_t& pos, Json& out) {
    size_t used = 0;
    std::string owner = NameText(reply, pos, used);
    const size_t fixed = pos + used;
    // The fixed part is 10 bytes: type at 0, class at 2, TTL at 4, data length at 8. With a 2-byte
    // name at 12, `fixed` is 14, the data starts at 24, and 4 bytes of data put the next record at
    // 28.
    if (reply.Failed() || !reply.Has(fixed, 10)) return false;
    const uint16_t type = reply.U16(fixed);
    const uint16_t rdLength = reply.U16(fixed + 8);
    const size_t rdata = fixed + 10;
    if (!reply.Has(rdata, rdLength)) return false;

    out["NAME"] = std::move(owner);
    AddTypeAndClass(out, type, reply.U16(fixed + 2));
    out["TTL"] = reply.U32(fixed + 4);
    out["RDLENGTH"] = rdLength;
    out["RDATAHEX"] = Hex(reply.Data() + rdata, rdLength);
    std::u16string data;
    FormatRecordData(type, reply, rdata, rdLength, data);
    out["rdata" + TypeMnemonic(type)] = DataText(data);
    // Formatting the data can also run the reader into an error. `out` is partly filled by then,
    // so the caller must drop it on false.
    if (reply.Failed()) return false;
    pos = rdata + rdLength;
    return true;
}

}  // namespace

std::string ReplyAsJson(std::span<const uint8_t> message, const ReplySource& source) {
    WireReader reply(message.data(), message.size());
    Json doc = Json::object();
    std::optional<size_t> malformedAt;

    if (reply.Has(0, kHeaderSize)) {
        // For example, flags 0x85 reads as QR, AA and RD set with opcode 0, and codes 0x83 as RA
        // set with RCODE 3, NXDOMAIN.
        const uint8_t flags = reply.U8(2);
        const uint8_t codes = reply.U8(3);
        // These are the counts the header claims; the arrays below can be shorter when the message
        // is malformed.
        const uint16_t counts[4] = {reply.U16(4), reply.U16(6), reply.U16(8), reply.U16(10)};
        doc["ID"] = reply.U16(0);
        doc["QR"] = (flags & 0x80) != 0;
        doc["Opcode"] = (flags >> 3) & 0x0F;
        doc["AA"] = (flags & 0x04) != 0;
        doc["TC"] = (flags & 0x02) != 0;
        doc["RD"] = (flags & 0x01) != 0;
        doc["RA"] = (codes & 0x80) != 0;
        doc["AD"] = (codes & 0x20) != 0;
        doc["CD"] = (codes & 0x10) != 0;
        doc["RCODE"] = codes & 0x0F;
        if (const char* name = ResponseCodeName(codes & 0x0F)) doc["RCODEname"] = name;
        doc["QDCOUNT"] = counts[0];
        doc["ANCOUNT"] = counts[1];
        doc["NSCOUNT"] = counts[2];
        doc["ARCOUNT"] = counts[3];

        size_t pos = kHeaderSize;
        Json questions = Json::array();
        for (unsigned i = 0; i < counts[0] && !malformedAt; ++i) {
            size_t used = 0;
            std::string name = NameText(reply, pos, used);
            // A question has only type and class after its name, 4 bytes, with no TTL or data.
            if (reply.Failed() || !reply.Has(pos + used, 4)) {
                malformedAt = pos;
                break;
            }
            Json q = Json::object();
            q["NAME"] = std::move(name);
            AddTypeAndClass(q, reply.U16(pos + used), reply.U16(pos + used + 2));
            questions.push_back(std::move(q));
            pos += used + 4;
        }
        doc["questionRRs"] = std::move(questions);

        static constexpr const char* kSections[3] = {"answerRRs", "authorityRRs", "additionalRRs"};
        for (int section = 0; section < 3; ++section) {
            Json records = Json::array();
            // counts[0] belongs to the questions, hence the + 1. Once malformedAt is set, the
            // later sections are still written, as empty arrays.
            for (unsigned i = 0; i < counts[section + 1] && !malformedAt; ++i) {
                Json record = Json::object();
                if (!ReadRecord(reply, pos, record)) {
                    malformedAt = pos;
                    break;
                }
                records.push_back(std::move(record));
            }
            doc[kSections[section]] = std::move(records);
        }
    } else {
        // Too short for a header: no header members or sections are written.
        malformedAt = 0;
    }
    if (malformedAt) doc["malformedAt"] = *malformedAt;
    doc["messageOctetsHEX"] = Hex(message.data(), message.size());
    doc["messageSize"] = message.size();
    doc["server"] = source.server;
    doc["port"] = source.port;
    doc["transport"] = source.transport;
    doc["milliseconds"] = source.milliseconds;
    // Text that is not UTF-8 cannot stop the document: such bytes become U+FFFD.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vexor
