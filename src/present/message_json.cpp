#include "present/message_json.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "output/markup_layout.h"
#include "present/record_data.h"
#include "present/record_json.h"
#include "text/text_encoding.h"
#include "wire/name_decoding.h"
#include "wire/record_types.h"
#include "wire/wire_reader.h"

namespace vexor {

namespace {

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

// The name at `position` as the report shows it.
std::string NameText(WireReader& reply, size_t position) {
    char16_t name[kNameChars];
    size_t chars = 0;
    DecodeName(reply, position, name, kNameChars, &chars);
    return Utf16ToUtf8(std::u16string_view(name, chars));
}

// The Data column's text without its layout: the cells' text, one line per report line.
std::string DataText(std::u16string_view marked) {
    std::u16string text;
    size_t start = 0;
    while (start <= marked.size()) {
        const size_t end = std::min(marked.find(u'\n', start), marked.size());
        if (start > 0) text.push_back(u'\n');
        for (const MarkupCell& cell : LayoutMarkup(marked.substr(start, end - start))) text += cell.text;
        start = end + 1;
    }
    return Utf16ToUtf8(text);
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

void AddTypeAndClass(Json& object, uint16_t type, uint16_t klass) {
    object["TYPE"] = type;
    object["TYPEname"] = JsonTypeName(type);
    object["CLASS"] = klass;
    object["CLASSname"] = ClassMnemonic(klass);
}

}  // namespace

// One record of the message into `out`; false when a read inside its data goes beyond the
// received bytes.
bool RecordJson(const Message& message, const ResourceRecord& record, Json& out) {
    WireReader reply = message.Reader();
    out["NAME"] = NameText(reply, record.owner);
    AddTypeAndClass(out, record.type, record.klass);
    out["TTL"] = record.ttl;
    out["RDLENGTH"] = record.rdLength;
    out["RDATAHEX"] = Hex(message.Data() + record.rdata, record.rdLength);
    std::u16string data;
    FormatRecordData(record.type, reply, record.rdata, record.rdLength, data);
    out["rdata" + JsonTypeName(record.type)] = DataText(data);
    return !reply.Failed();
}

std::string ReplyAsJson(const Message& message, const ReplySource& source) {
    Json doc = Json::object();
    std::optional<size_t> malformedAt;

    if (message.HasHeader()) {
        const MessageHeader& header = message.Header();
        doc["ID"] = header.id;
        doc["QR"] = header.Qr();
        doc["Opcode"] = header.Opcode();
        doc["AA"] = header.Aa();
        doc["TC"] = header.Tc();
        doc["RD"] = header.Rd();
        doc["RA"] = header.Ra();
        doc["AD"] = header.Ad();
        doc["CD"] = header.Cd();
        doc["RCODE"] = header.Rcode();
        if (const char* name = ResponseCodeName(header.Rcode())) doc["RCODEname"] = name;
        doc["QDCOUNT"] = header.counts[0];
        doc["ANCOUNT"] = header.counts[1];
        doc["NSCOUNT"] = header.counts[2];
        doc["ARCOUNT"] = header.counts[3];

        WireReader reply = message.Reader();
        Json questions = Json::array();
        for (const Question& question : message.Questions()) {
            Json q = Json::object();
            q["NAME"] = NameText(reply, question.name);
            AddTypeAndClass(q, question.type, question.klass);
            questions.push_back(std::move(q));
        }
        if (message.Questions().size() < header.counts[0]) malformedAt = message.MalformedAt();
        doc["questionRRs"] = std::move(questions);

        static constexpr const char* kSections[3] = {"answerRRs", "authorityRRs", "additionalRRs"};
        for (int section = 0; section < 3; ++section) {
            Json records = Json::array();
            if (!malformedAt) {
                const std::span<const ResourceRecord> read = message.Records(static_cast<MessageSection>(section));
                for (const ResourceRecord& record : read) {
                    Json r = Json::object();
                    if (!RecordJson(message, record, r)) {
                        malformedAt = record.owner;
                        break;
                    }
                    records.push_back(std::move(r));
                }
                if (!malformedAt && read.size() < header.counts[section + 1]) malformedAt = message.MalformedAt();
            }
            doc[kSections[section]] = std::move(records);
        }
    } else {
        malformedAt = 0;
    }
    if (malformedAt) doc["malformedAt"] = *malformedAt;
    doc["messageOctetsHEX"] = Hex(message.Data(), message.Size());
    doc["messageSize"] = message.Size();
    doc["server"] = source.server;
    doc["port"] = source.port;
    doc["transport"] = source.transport;
    doc["milliseconds"] = source.milliseconds;
    // Text that is not UTF-8 cannot stop the document: such bytes become U+FFFD.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ReplyAsJson(std::span<const uint8_t> bytes, const ReplySource& source) {
    Message message;
    ParseMessage(bytes.data(), bytes.size(), message);
    return ReplyAsJson(message, source);
}

}  // namespace vexor
