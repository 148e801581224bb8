#pragma once
// The JSON form of a reply as it was first written: a tree of members (nlohmann/json) dumped at
// the end, the data text taken from the rows' UTF-16 text. The reference the streamed JSON is
// held to, byte for byte.
#include <nlohmann/json.hpp>
#include <optional>

#include "output/markup_layout.h"
#include "present/message_json.h"
#include "present/opt_record_report.h"
#include "present/record_data.h"
#include "text/text_encoding.h"
#include "wire/name_decoding.h"
#include "wire/presentation_text.h"
#include "wire/record_types.h"
#include "wire/type_names.h"
#include "wire/wire_reader.h"

namespace vexor::test {

using Json = nlohmann::ordered_json;


namespace tree {

inline std::string Hex(const uint8_t* bytes, size_t n) {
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
inline std::string NameText(WireReader& reply, size_t position) {
    char16_t name[kNameChars];
    size_t chars = 0;
    DecodeName(reply, position, name, kNameChars, &chars);
    return Utf16ToUtf8(std::u16string_view(name, chars));
}

// The Data column's text without its layout: the cells' text, one line per report line.
inline std::string DataText(std::u16string_view marked) {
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

inline std::string ClassMnemonic(uint16_t klass) {
    switch (klass) {
        case 1: return "IN";
        case 3: return "CH";
        case 4: return "HS";
        case 254: return "NONE";
        case 255: return "ANY";
        default: return "CLASS" + std::to_string(klass);
    }
}

inline void AddTypeAndClass(Json& object, uint16_t type, uint16_t klass) {
    object["TYPE"] = type;
    object["TYPEname"] = JsonTypeName(type);
    object["CLASS"] = klass;
    object["CLASSname"] = ClassMnemonic(klass);
}

}  // namespace tree
using namespace tree;

// One record of the message into `out`; false when a read inside its data goes beyond the
// received bytes.
inline bool RecordJsonTree(const Message& message, const ResourceRecord& record, Json& out) {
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

namespace tree {

// The response code's name with the OPT record's upper bits (RFC 6891, 8945, 7873), or nullptr.
inline const char* ExtendedResponseCodeName(unsigned rcode) {
    if (const char* name = ResponseCodeName(rcode)) return name;
    static constexpr const char* kNames[] = {"BADVERS", "BADKEY", "BADTIME", "BADMODE",
                                             "BADNAME", "BADALG", "BADTRUNC", "BADCOOKIE"};
    return rcode >= 16 && rcode - 16 < std::size(kNames) ? kNames[rcode - 16] : nullptr;
}

inline std::string Shown(const uint8_t* bytes, size_t n) {
    std::u16string text;
    AppendPresentationText(text, bytes, n, PresentationKind::CharString);
    return Utf16ToUtf8(text);
}

// The EDNS(0) fields of an OPT record as one object: the flags, the whole response code, the
// payload size, then each option as the report decodes it (NSID as hex and text, an Extended
// DNS Error as code, purpose and text, any other as "OPT" + code in hex). False when the record
// is not one such an object can stand for (another version, an owner other than the root,
// options that do not fill the data exactly, an option given twice): the caller then shows
// its fields as they are.
inline bool EdnsZeroJson(const Message& message, const ResourceRecord& record, unsigned headerRcode, Json& out) {
    const uint8_t* const data = message.Data();
    const uint8_t version = static_cast<uint8_t>(record.ttl >> 16);
    if (version != 0 || data[record.owner] != 0) return false;
    Json flags = Json::array();
    const uint16_t bits = static_cast<uint16_t>(record.ttl);
    for (int n = 0; n < 16; ++n) {
        if ((bits >> (15 - n) & 1) == 0) continue;
        flags.push_back(n == 0 ? std::string("DO") : "BIT" + std::to_string(n));
    }
    out["FLAGS"] = std::move(flags);
    const unsigned rcode = (record.ttl >> 24) << 4 | (headerRcode & 0x0F);
    const char* rcodeName = ExtendedResponseCodeName(rcode);
    out["RCODE"] = rcodeName != nullptr ? std::string(rcodeName) : "RCODE" + std::to_string(rcode);
    out["UDPSIZE"] = record.klass;
    size_t pos = record.rdata;
    const size_t end = record.End();
    while (pos < end) {
        if (end - pos < 4) return false;
        const uint16_t code = static_cast<uint16_t>(data[pos] << 8 | data[pos + 1]);
        const uint16_t length = static_cast<uint16_t>(data[pos + 2] << 8 | data[pos + 3]);
        if (length > end - pos - 4) return false;
        const uint8_t* const value = data + pos + 4;
        pos += 4 + size_t{length};
        std::string member = code == kOptionNsid ? "NSIDHEX"
                             : code == kOptionExtendedError && length >= 2 ? "EDE"
                                                                           : "OPT" + std::to_string(code);
        if (out.contains(member)) return false;
        if (code == kOptionNsid) {
            out[member] = Hex(value, length);
            out["NSID"] = Shown(value, length);
        } else if (member == "EDE") {
            const uint16_t info = static_cast<uint16_t>(value[0] << 8 | value[1]);
            Json ede = Json::object();
            ede["INFO-CODE"] = info;
            ede["Purpose"] = Utf16ToUtf8(ExtendedErrorName(info));
            if (length > 2) ede["EXTRA-TEXT"] = Shown(value + 2, length - 2u);
            out[member] = std::move(ede);
        } else {
            out[member] = Hex(value, length);
        }
    }
    return true;
}

// An OPT record that EdnsZeroJson cannot stand for: its fields as the wire holds them, and the
// EDNS version they say.
inline Json EdnsFieldsJson(const Message& message, const ResourceRecord& record) {
    WireReader reply = message.Reader();
    Json out = Json::object();
    out["NAME"] = NameText(reply, record.owner);
    out["TTL"] = record.ttl;
    out["CLASS"] = record.klass;
    out["TYPE"] = record.type;
    out["RDATAHEX"] = Hex(message.Data() + record.rdata, record.rdLength);
    out["VERSION"] = static_cast<uint8_t>(record.ttl >> 16);
    return out;
}

}  // namespace tree
using namespace tree;

inline std::string ReplyAsJsonTree(const Message& message, const ReplySource& source) {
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
        // The OPT pseudo-record (the additional section's first) stands for the message's EDNS
        // fields, not for data: it is shown as those, after the sections.
        Json edns;
        const char* ednsMember = nullptr;
        for (int section = 0; section < 3; ++section) {
            Json records = Json::array();
            if (!malformedAt) {
                const std::span<const ResourceRecord> read = message.Records(static_cast<MessageSection>(section));
                for (const ResourceRecord& record : read) {
                    if (section == 2 && record.type == kTypeOpt && ednsMember == nullptr) {
                        edns = Json::object();
                        if (EdnsZeroJson(message, record, header.Rcode(), edns)) {
                            ednsMember = "EDNS0";
                        } else {
                            edns = EdnsFieldsJson(message, record);
                            ednsMember = "EDNS";
                        }
                        continue;
                    }
                    Json r = Json::object();
                    if (!RecordJsonTree(message, record, r)) {
                        malformedAt = record.owner;
                        break;
                    }
                    records.push_back(std::move(r));
                }
                if (!malformedAt && read.size() < header.counts[section + 1]) malformedAt = message.MalformedAt();
            }
            doc[kSections[section]] = std::move(records);
        }
        if (ednsMember != nullptr) doc[ednsMember] = std::move(edns);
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

}  // namespace vexor::test
