#include "present/message_json.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "present/json_text.h"
#include "present/name_cells.h"
#include "present/opt_record_report.h"
#include "present/record_data.h"
#include "present/record_json.h"
#include "text/decimal.h"
#include "text/text_out.h"
#include "wire/name_decoding.h"
#include "wire/presentation_text.h"
#include "wire/record_types.h"
#include "wire/type_names.h"
#include "wire/wire_reader.h"

namespace vexor {

namespace {

void HexString(JsonText& json, const uint8_t* bytes, size_t n) { json.Hex(bytes, n); }

// The name at `position` as the report shows it, in UTF-8 from the message.
// `names`, when given, holds the names written so far in the document: a name that is a lone
// pointer to one of them (most owners point to the question) is copied, not read again.
void NameString(JsonText& json, WireReader& reply, size_t position, NameCells<Utf8Text>* names = nullptr) {
    std::string_view known;
    if (names != nullptr && names->Find(reply, position, known)) {
        json.String(known);
        return;
    }
    char name[kNameChars];
    size_t chars = 0;
    unsigned hops = 0;
    DecodeName(reply, position, name, kNameChars, &chars, nullptr, &hops);
    if (names != nullptr) names->Keep(reply, position, hops, std::string_view(name, chars));
    json.String(std::string_view(name, chars));
}

void ClassMnemonic(JsonText& json, uint16_t klass) {
    switch (klass) {
        case 1: return json.String("IN");
        case 3: return json.String("CH");
        case 4: return json.String("HS");
        case 254: return json.String("NONE");
        case 255: return json.String("ANY");
        default: return json.String("CLASS" + std::to_string(klass));
    }
}

// The type's name as the JSON form spells it (JsonTypeName), written at p (room for
// kMaxCodeNameChars); returns the position after.
char* WriteJsonTypeName(char* p, uint16_t type) {
    if (type == 16) {
        std::memcpy(p, "TXT", 3);
        return p + 3;
    }
    if (FindRecordType(type) != nullptr) return WriteTypeName(p, type);
    std::memcpy(p, "TYPE", 4);
    return WriteDecimal(p + 4, type);
}

void AddTypeAndClass(JsonText& json, uint16_t type, uint16_t klass) {
    json.Key("TYPE");
    json.Number(type);
    json.Key("TYPEname");
    char name[kMaxCodeNameChars];
    json.String(std::string_view(name, static_cast<size_t>(WriteJsonTypeName(name, type) - name)));
    json.Key("CLASS");
    json.Number(klass);
    json.Key("CLASSname");
    ClassMnemonic(json, klass);
}

// One record as an object; false, with nothing written, when a read inside its data goes beyond
// the received bytes.
bool RecordJsonText(JsonText& json, const Message& message, const ResourceRecord& record,
                    NameCells<Utf8Text>* names = nullptr) {
    const JsonText::Mark mark = json.GetMark();
    WireReader reply = message.Reader();
    json.BeginObject();
    json.Key("NAME");
    NameString(json, reply, record.owner, names);
    AddTypeAndClass(json, record.type, record.klass);
    json.Key("TTL");
    json.Number(record.ttl);
    json.Key("RDLENGTH");
    json.Number(record.rdLength);
    json.Key("RDATAHEX");
    HexString(json, message.Data() + record.rdata, record.rdLength);
    // The Data column's text without its layout: the cells' text, one line per report line.
    char key[5 + kMaxCodeNameChars] = {'r', 'd', 'a', 't', 'a'};
    json.Key(std::string_view(key, static_cast<size_t>(WriteJsonTypeName(key + 5, record.type) - key)));
    json.StringWrittenBy([&](Utf8Text& text) {
        AppendRecordData(record.type, reply, record.rdata, record.rdLength, text);
    });
    if (reply.Failed()) {
        json.Restore(mark);
        return false;
    }
    json.EndObject();
    return true;
}

// The response code's name with the OPT record's upper bits (RFC 6891, 8945, 7873), or nullptr.
const char* ExtendedResponseCodeName(unsigned rcode) {
    if (const char* name = ResponseCodeName(rcode)) return name;
    static constexpr const char* kNames[] = {"BADVERS", "BADKEY", "BADTIME", "BADMODE",
                                             "BADNAME", "BADALG", "BADTRUNC", "BADCOOKIE"};
    return rcode >= 16 && rcode - 16 < std::size(kNames) ? kNames[rcode - 16] : nullptr;
}

void ShownString(JsonText& json, const uint8_t* bytes, size_t n) {
    std::string text;
    {
        Utf8Text out(text);
        AppendPresentationText(out, bytes, n, PresentationKind::CharString);
    }
    json.String(text);
}

// The EDNS(0) fields of an OPT record as one object: the flags, the whole response code, the
// payload size, then each option as the report decodes it (NSID as hex and text, an Extended
// DNS Error as code, purpose and text, any other as "OPT" + code in hex). False when the record
// is not one such an object can stand for (another version, an owner other than the root,
// options that do not fill the data exactly, an option given twice): the caller then shows
// its fields as they are.
bool EdnsZeroJson(JsonText& json, const Message& message, const ResourceRecord& record, unsigned headerRcode) {
    const uint8_t* const data = message.Data();
    const uint8_t version = static_cast<uint8_t>(record.ttl >> 16);
    if (version != 0 || data[record.owner] != 0) return false;
    json.BeginObject();
    json.Key("FLAGS");
    json.BeginArray();
    const uint16_t bits = static_cast<uint16_t>(record.ttl);
    for (int n = 0; n < 16; ++n) {
        if ((bits >> (15 - n) & 1) == 0) continue;
        json.String(n == 0 ? std::string("DO") : "BIT" + std::to_string(n));
    }
    json.EndArray();
    const unsigned rcode = (record.ttl >> 24) << 4 | (headerRcode & 0x0F);
    const char* rcodeName = ExtendedResponseCodeName(rcode);
    json.Key("RCODE");
    json.String(rcodeName != nullptr ? std::string(rcodeName) : "RCODE" + std::to_string(rcode));
    json.Key("UDPSIZE");
    json.Number(record.klass);
    std::vector<std::string> members = {"FLAGS", "RCODE", "UDPSIZE"};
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
        if (std::find(members.begin(), members.end(), member) != members.end()) return false;
        members.push_back(member);
        json.Key(member);
        if (code == kOptionNsid) {
            HexString(json, value, length);
            if (std::find(members.begin(), members.end(), "NSID") != members.end()) return false;
            members.push_back("NSID");
            json.Key("NSID");
            ShownString(json, value, length);
        } else if (member == "EDE") {
            const uint16_t info = static_cast<uint16_t>(value[0] << 8 | value[1]);
            json.BeginObject();
            json.Key("INFO-CODE");
            json.Number(info);
            json.Key("Purpose");
            std::string purpose;
            {
                Utf8Text text(purpose);
                PutAscii(text, ExtendedErrorName(info));
            }
            json.String(purpose);
            if (length > 2) {
                json.Key("EXTRA-TEXT");
                ShownString(json, value + 2, length - 2u);
            }
            json.EndObject();
        } else {
            HexString(json, value, length);
        }
    }
    json.EndObject();
    return true;
}

// An OPT record that EdnsZeroJson cannot stand for: its fields as the wire holds them, and the
// EDNS version they say.
void EdnsFieldsJson(JsonText& json, const Message& message, const ResourceRecord& record) {
    WireReader reply = message.Reader();
    json.BeginObject();
    json.Key("NAME");
    NameString(json, reply, record.owner);
    json.Key("TTL");
    json.Number(record.ttl);
    json.Key("CLASS");
    json.Number(record.klass);
    json.Key("TYPE");
    json.Number(record.type);
    json.Key("RDATAHEX");
    HexString(json, message.Data() + record.rdata, record.rdLength);
    json.Key("VERSION");
    json.Number(static_cast<uint8_t>(record.ttl >> 16));
    json.EndObject();
}

}  // namespace

bool RecordJson(const Message& message, const ResourceRecord& record, Json& out) {
    std::string text;
    JsonText json(text);
    if (!RecordJsonText(json, message, record)) return false;
    json.Finish();
    out = Json::parse(text);
    return true;
}

std::string ReplyAsJson(const Message& message, const ReplySource& source) {
    std::string doc;
    // Hex of the message and of each record's data, and about as much text again.
    JsonText json(doc, message.Size() * 5 + 512);
    std::optional<size_t> malformedAt;
    json.BeginObject();

    if (message.HasHeader()) {
        const MessageHeader& header = message.Header();
        // The header's members in one piece: a dozen small numbers and flags.
        char members[256];
        char* p = members;
        auto key = [&p](const auto& name) {
            std::memcpy(p, name, sizeof name - 1);
            p += sizeof name - 1;
        };
        auto flag = [&](const auto& name, bool set) {
            key(name);
            if (set) key("true");
            else key("false");
        };
        key("\"ID\":");
        p = WriteDecimal(p, header.id);
        flag(",\"QR\":", header.Qr());
        key(",\"Opcode\":");
        p = WriteDecimal(p, header.Opcode());
        flag(",\"AA\":", header.Aa());
        flag(",\"TC\":", header.Tc());
        flag(",\"RD\":", header.Rd());
        flag(",\"RA\":", header.Ra());
        flag(",\"AD\":", header.Ad());
        flag(",\"CD\":", header.Cd());
        key(",\"RCODE\":");
        p = WriteDecimal(p, header.Rcode());
        if (const char* name = ResponseCodeName(header.Rcode())) {
            key(",\"RCODEname\":\"");
            const size_t n = std::strlen(name);
            std::memcpy(p, name, n);
            p += n;
            *p++ = '"';
        }
        key(",\"QDCOUNT\":");
        p = WriteDecimal(p, header.counts[0]);
        key(",\"ANCOUNT\":");
        p = WriteDecimal(p, header.counts[1]);
        key(",\"NSCOUNT\":");
        p = WriteDecimal(p, header.counts[2]);
        key(",\"ARCOUNT\":");
        p = WriteDecimal(p, header.counts[3]);
        json.Members(std::string_view(members, static_cast<size_t>(p - members)));

        WireReader reply = message.Reader();
        NameCells<Utf8Text> names;
        json.Key("questionRRs");
        json.BeginArray();
        for (const Question& question : message.Questions()) {
            json.BeginObject();
            json.Key("NAME");
            NameString(json, reply, question.name, &names);
            AddTypeAndClass(json, question.type, question.klass);
            json.EndObject();
        }
        json.EndArray();
        if (message.Questions().size() < header.counts[0]) malformedAt = message.MalformedAt();

        static constexpr const char* kSections[3] = {"answerRRs", "authorityRRs", "additionalRRs"};
        // The OPT pseudo-record (the additional section's first) stands for the message's EDNS
        // fields, not for data: it is shown as those, after the sections.
        std::string edns;
        const char* ednsMember = nullptr;
        for (int section = 0; section < 3; ++section) {
            json.Key(kSections[section]);
            json.BeginArray();
            if (!malformedAt) {
                const std::span<const ResourceRecord> read = message.Records(static_cast<MessageSection>(section));
                for (const ResourceRecord& record : read) {
                    if (section == 2 && record.type == kTypeOpt && ednsMember == nullptr) {
                        JsonText ednsJson(edns);
                        if (EdnsZeroJson(ednsJson, message, record, header.Rcode())) {
                            ednsMember = "EDNS0";
                        } else {
                            ednsJson.Restore(ednsJson.Start());
                            EdnsFieldsJson(ednsJson, message, record);
                            ednsMember = "EDNS";
                        }
                        ednsJson.Finish();
                        continue;
                    }
                    if (!RecordJsonText(json, message, record, &names)) {
                        malformedAt = record.owner;
                        break;
                    }
                }
                if (!malformedAt && read.size() < header.counts[section + 1]) malformedAt = message.MalformedAt();
            }
            json.EndArray();
        }
        if (ednsMember != nullptr) {
            json.Key(ednsMember);
            json.Raw(edns);
        }
    } else {
        malformedAt = 0;
    }
    if (malformedAt) {
        json.Key("malformedAt");
        json.Number(*malformedAt);
    }
    json.Key("messageOctetsHEX");
    HexString(json, message.Data(), message.Size());
    json.Key("messageSize");
    json.Number(message.Size());
    json.Key("server");
    json.String(source.server);
    json.Key("port");
    json.Number(source.port);
    json.Key("transport");
    json.String(source.transport);
    json.Key("milliseconds");
    json.Number(source.milliseconds);
    json.EndObject();
    json.Finish();
    return doc;
}

std::string QuestionAsJson(std::string_view name, uint16_t type, uint16_t klass) {
    std::string doc;
    JsonText json(doc);
    json.BeginObject();
    json.Key("NAME");
    json.String(name);
    AddTypeAndClass(json, type, klass);
    json.EndObject();
    json.Finish();
    return doc;
}

std::string ReplyAsJson(std::span<const uint8_t> bytes, const ReplySource& source) {
    Message message;
    ParseMessage(bytes.data(), bytes.size(), message);
    return ReplyAsJson(message, source);
}

}  // namespace vexor
