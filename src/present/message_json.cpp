#include "present/message_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "present/json_names.h"
#include "present/json_text.h"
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

// Text of known length at p; returns the position after. A literal's length is known here, so
// the copy is a store or two.
template <size_t N>
char* Put(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

// A number that is most often one digit (a count, a code) at p: a store, else WriteDecimal.
inline char* WriteCount(char* p, uint32_t value) {
    if (value >= 10) return WriteDecimal(p, value);
    *p = static_cast<char>('0' + value);
    return p + 1;
}

// The name at `position` as the report shows it (without its Unicode form), in UTF-8 from the
// message, as a JSON string. `names`, when given, holds the names written so far in the
// document: a name that is a lone pointer to one of them is copied, a name read is kept there.
// With `plainOnly`, a name with an "xn--" label is not written and false is returned: the
// record data shows such a name with its Unicode form.
bool NameString(JsonText& json, WireReader& reply, size_t position, JsonNames* names, bool plainOnly = false) {
    JsonNames::Known known{};
    if (names != nullptr && names->Find(reply.Data(), reply.Size(), position, known)) {
        if (plainOnly && known.aLabel) return false;
        json.CopyOfString(known.at, known.length);
        return true;
    }
    char name[kNameChars];
    size_t chars = 0;
    bool aLabel = false;
    unsigned hops = 0;
    DecodeName(reply, position, name, kNameChars, &chars, &aLabel, &hops);
    if (plainOnly && aLabel) return false;
    const size_t at = json.String(std::string_view(name, chars));
    if (names != nullptr && !reply.Failed())
        names->Keep(reply.Data(), reply.Size(), position, hops, JsonNames::Known{at, json.Length() - at, aLabel});
    return true;
}

// The class's members, `,"CLASS":1,"CLASSname":"IN"`, written at p (room for kClassMembersRoom);
// returns the position after.
constexpr size_t kClassMembersRoom = 48;
char* WriteClassMembers(char* p, uint16_t klass) {
    if (klass == 1) return Put(p, ",\"CLASS\":1,\"CLASSname\":\"IN\"");  // nearly every record
    p = Put(p, ",\"CLASS\":");
    p = WriteDecimal(p, klass);
    p = Put(p, ",\"CLASSname\":\"");
    switch (klass) {
        case 3: p = Put(p, "CH"); break;
        case 4: p = Put(p, "HS"); break;
        case 254: p = Put(p, "NONE"); break;
        case 255: p = Put(p, "ANY"); break;
        default: p = WriteDecimal(Put(p, "CLASS"), klass);
    }
    *p++ = '"';
    return p;
}

// The type's name as the JSON form spells it (JsonTypeName), written at p (room for
// kMaxCodeNameChars); returns the position after.
char* WriteJsonTypeName(char* p, uint16_t type) {
    if (type == 16) return Put(p, "TXT");
    if (FindRecordType(type) != nullptr) return WriteTypeName(p, type);
    return WriteDecimal(Put(p, "TYPE"), type);
}

// What every record of a type repeats: its members `"TYPE":28,"TYPEname":"AAAA"` and the data's
// member name `,"rdataAAAA":`, each copied whole (a copy of fixed length is a few stores, where
// pieces of varying length are calls), and whether its data is shown as one name.
struct TypeMembers {
    char type[40];  // `"TYPE":65535,"TYPEname":"TYPE65535"` at most
    char dataKey[24];  // `,"rdataOPENPGPKEY":` at most
    uint8_t typeLength;
    uint8_t dataKeyLength;
    bool oneName;  // CNAME, NS, PTR...: the data is the name when it reads as one
};

TypeMembers MakeTypeMembers(uint16_t code) {
    TypeMembers m{};
    char* p = WriteDecimal(Put(m.type, "\"TYPE\":"), code);
    p = Put(p, ",\"TYPEname\":\"");
    const char* const name = p;
    p = WriteJsonTypeName(p, code);
    const size_t nameLength = static_cast<size_t>(p - name);
    *p++ = '"';
    m.typeLength = static_cast<uint8_t>(p - m.type);
    char* q = Put(m.dataKey, ",\"rdata");
    std::memcpy(q, name, nameLength);
    q = Put(q + nameLength, "\":");
    m.dataKeyLength = static_cast<uint8_t>(q - m.dataKey);
    const RecordType* row = FindRecordType(code);
    m.oneName = row != nullptr && (row->chain == ChainEntry::SingleName || row->chain == ChainEntry::Pointer);
    return m;
}

// The members of a type: made once for the codes below 512 (where record types are), else into
// `scratch`.
const TypeMembers& MembersOfType(uint16_t code, TypeMembers& scratch) {
    static const auto kLow = [] {
        std::array<TypeMembers, 512> low{};
        for (size_t c = 0; c < low.size(); ++c) low[c] = MakeTypeMembers(static_cast<uint16_t>(c));
        return low;
    }();
    if (code < kLow.size()) return kLow[code];
    scratch = MakeTypeMembers(code);
    return scratch;
}

// The type's and the class's members, written at p (room for kTypeClassRoom); returns the
// position after.
constexpr size_t kTypeClassRoom = sizeof(TypeMembers::type) + kClassMembersRoom;
char* WriteTypeAndClass(char* p, const TypeMembers& type, uint16_t klass) {
    std::memcpy(p, type.type, sizeof type.type);
    return WriteClassMembers(p + type.typeLength, klass);
}

void AddTypeAndClass(JsonText& json, uint16_t type, uint16_t klass) {
    TypeMembers scratch;
    char* p = json.Run(kTypeClassRoom);
    json.EndRun(WriteTypeAndClass(p, MembersOfType(type, scratch), klass), false);
}

// A record's data text as the report writes it, cells joined, a line feed between lines.
void DataString(JsonText& json, WireReader& reply, const ResourceRecord& record, const TypeMembers& type,
                JsonNames* names) {
    // Data that is one name (the chain's step takes 1 to 256 bytes) shows that name, with its
    // Unicode form when it has one: without, it is written as a name, copied when written before
    // and kept for the owners that point to it (the next record's, most often).
    if (type.oneName && record.rdLength >= 1 && record.rdLength <= 256 &&
        NameString(json, reply, record.rdata, names, true))
        return;
    json.StringWrittenBy([&](Utf8Text& text) {
        AppendRecordData(record.type, reply, record.rdata, record.rdLength, text);
    });
}

// Room for a record's members from "TYPE" to the data's member name, beyond its hex.
constexpr size_t kRecordMembersRoom = kTypeClassRoom + 64 + sizeof(TypeMembers::dataKey);

// One record as an object; false, with nothing written, when a read inside its data goes beyond
// the received bytes.
bool RecordJsonText(JsonText& json, const Message& message, const ResourceRecord& record, JsonNames* names) {
    const JsonText::Mark mark = json.GetMark();
    WireReader reply = message.Reader();
    json.BeginObject();
    json.Key("NAME");
    NameString(json, reply, record.owner, names);
    // The fixed members in one run: the type's and the class's, TTL, RDLENGTH, RDATAHEX and the
    // data's member name.
    TypeMembers scratch;
    const TypeMembers& type = MembersOfType(record.type, scratch);
    char* p = json.Run(kRecordMembersRoom + size_t{record.rdLength} * 2);
    p = WriteTypeAndClass(p, type, record.klass);
    p = WriteDecimal(Put(p, ",\"TTL\":"), record.ttl);
    p = WriteDecimal(Put(p, ",\"RDLENGTH\":"), record.rdLength);
    p = WriteHex(Put(p, ",\"RDATAHEX\":\""), message.Data() + record.rdata, record.rdLength);
    *p++ = '"';
    std::memcpy(p, type.dataKey, sizeof type.dataKey);
    json.EndRun(p + type.dataKeyLength, true);
    DataString(json, reply, record, type, names);
    if (reply.Failed()) {
        json.Restore(mark);
        if (names != nullptr) names->Forget();  // some may have been kept in what was cut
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

// `prefix` and the decimal of n as a JSON string ("BIT3", "RCODE99", "OPT65001").
template <size_t N>
void NumberedString(JsonText& json, const char (&prefix)[N], unsigned n) {
    char text[N + 10];
    json.String(std::string_view(text, static_cast<size_t>(WriteDecimal(Put(text, prefix), n) - text)));
}

void ShownString(JsonText& json, const uint8_t* bytes, size_t n) {
    json.StringWrittenBy(
        [&](Utf8Text& text) { AppendPresentationText(text, bytes, n, PresentationKind::CharString); });
}

// The members an EDNS(0) object has written, to refuse an option given twice: an option's
// member is told by its code, but for an Extended DNS Error long enough to read, which has a
// member of its own ("EDE"; a shorter one is "OPT15").
class OptionMembers {
public:
    static constexpr uint32_t kExtendedError = 0x10000;
    // False when the member was written before.
    bool Add(uint32_t member) {
        if (count_ < kInline) {
            for (size_t i = 0; i < count_; ++i)
                if (inline_[i] == member) return false;
            inline_[count_++] = member;
            return true;
        }
        // Past a few options (a hostile record can hold thousands), one bit per member.
        if (seen_.empty()) {
            seen_.assign(kExtendedError + 1, false);
            for (const uint32_t m : inline_) seen_[m] = true;
        }
        if (seen_[member]) return false;
        seen_[member] = true;
        return true;
    }

private:
    static constexpr size_t kInline = 16;
    uint32_t inline_[kInline];
    size_t count_ = 0;
    std::vector<bool> seen_;
};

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
    for (unsigned n = 0; n < 16; ++n) {
        if ((bits >> (15 - n) & 1) == 0) continue;
        if (n == 0) json.String("DO");
        else NumberedString(json, "BIT", n);
    }
    json.EndArray();
    const unsigned rcode = (record.ttl >> 24) << 4 | (headerRcode & 0x0F);
    json.Key("RCODE");
    if (const char* rcodeName = ExtendedResponseCodeName(rcode)) json.String(rcodeName);
    else NumberedString(json, "RCODE", rcode);
    json.Key("UDPSIZE");
    json.Number(record.klass);
    OptionMembers members;
    size_t pos = record.rdata;
    const size_t end = record.End();
    while (pos < end) {
        if (end - pos < 4) return false;
        const uint16_t code = static_cast<uint16_t>(data[pos] << 8 | data[pos + 1]);
        const uint16_t length = static_cast<uint16_t>(data[pos + 2] << 8 | data[pos + 3]);
        if (length > end - pos - 4) return false;
        const uint8_t* const value = data + pos + 4;
        pos += 4 + size_t{length};
        const bool extendedError = code == kOptionExtendedError && length >= 2;
        if (!members.Add(extendedError ? OptionMembers::kExtendedError : code)) return false;
        if (code == kOptionNsid) {
            json.Key("NSIDHEX");
            json.Hex(value, length);
            json.Key("NSID");
            ShownString(json, value, length);
        } else if (extendedError) {
            const uint16_t info = static_cast<uint16_t>(value[0] << 8 | value[1]);
            json.Key("EDE");
            json.BeginObject();
            json.Key("INFO-CODE");
            json.Number(info);
            json.Key("Purpose");
            json.StringWrittenBy([&](Utf8Text& text) { PutAscii(text, ExtendedErrorName(info)); });
            if (length > 2) {
                json.Key("EXTRA-TEXT");
                ShownString(json, value + 2, length - 2u);
            }
            json.EndObject();
        } else {
            char member[16];
            json.Key(std::string_view(member, static_cast<size_t>(WriteDecimal(Put(member, "OPT"), code) - member)));
            json.Hex(value, length);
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
    NameString(json, reply, record.owner, nullptr);
    json.Key("TTL");
    json.Number(record.ttl);
    json.Key("CLASS");
    json.Number(record.klass);
    json.Key("TYPE");
    json.Number(record.type);
    json.Key("RDATAHEX");
    json.Hex(message.Data() + record.rdata, record.rdLength);
    json.Key("VERSION");
    json.Number(static_cast<uint8_t>(record.ttl >> 16));
    json.EndObject();
}

// The OPT record as the document's "EDNS0" member, else as its "EDNS" member.
void EdnsMember(JsonText& json, const Message& message, const ResourceRecord& record, unsigned headerRcode) {
    const JsonText::Mark mark = json.GetMark();
    json.Key("EDNS0");
    if (EdnsZeroJson(json, message, record, headerRcode)) return;
    json.Restore(mark);
    json.Key("EDNS");
    EdnsFieldsJson(json, message, record);
}

// The header's members, from "ID" to "ARCOUNT", in one run: a dozen small numbers and flags.
void HeaderMembers(JsonText& json, const MessageHeader& header) {
    char* p = json.Run(320);
    // A flag's value is copied as five bytes: "true" and its terminator, which the next
    // member's text covers.
    auto flag = [&p](const char* value) {
        std::memcpy(p, value, 5);
        p += value[4] == 'e' ? 5 : 4;
    };
    auto boolean = [](bool set) { return set ? "true" : "false"; };
    p = WriteDecimal(Put(p, "\"ID\":"), header.id);
    p = Put(p, ",\"QR\":");
    flag(boolean(header.Qr()));
    p = WriteCount(Put(p, ",\"Opcode\":"), header.Opcode());
    p = Put(p, ",\"AA\":");
    flag(boolean(header.Aa()));
    p = Put(p, ",\"TC\":");
    flag(boolean(header.Tc()));
    p = Put(p, ",\"RD\":");
    flag(boolean(header.Rd()));
    p = Put(p, ",\"RA\":");
    flag(boolean(header.Ra()));
    p = Put(p, ",\"AD\":");
    flag(boolean(header.Ad()));
    p = Put(p, ",\"CD\":");
    flag(boolean(header.Cd()));
    p = WriteCount(Put(p, ",\"RCODE\":"), header.Rcode());
    if (const char* name = ResponseCodeName(header.Rcode())) {
        p = Put(p, ",\"RCODEname\":\"");
        const size_t n = std::strlen(name);
        std::memcpy(p, name, n);
        p += n;
        *p++ = '"';
    }
    p = WriteCount(Put(p, ",\"QDCOUNT\":"), header.counts[0]);
    p = WriteCount(Put(p, ",\"ANCOUNT\":"), header.counts[1]);
    p = WriteCount(Put(p, ",\"NSCOUNT\":"), header.counts[2]);
    p = WriteCount(Put(p, ",\"ARCOUNT\":"), header.counts[3]);
    json.EndRun(p, false);
}

// The members after the sections: the message in hex, its size, and where it came from, in
// runs around the two strings.
void SourceMembers(JsonText& json, const Message& message, const ReplySource& source) {
    char* p = json.Run(80 + message.Size() * 2);
    p = WriteHex(Put(p, "\"messageOctetsHEX\":\""), message.Data(), message.Size());
    p = Put(p, "\",\"messageSize\":");
    p = std::to_chars(p, p + 20, message.Size()).ptr;
    json.EndRun(Put(p, ",\"server\":"), true);
    json.String(source.server);
    p = json.Run(32);
    p = WriteDecimal(Put(p, "\"port\":"), source.port);
    json.EndRun(Put(p, ",\"transport\":"), true);
    json.String(source.transport);
    p = json.Run(32);
    json.EndRun(WriteDecimal(Put(p, "\"milliseconds\":"), source.milliseconds), false);
}

// Room the document is likely to take: the header's and the source's members, the message's
// hex, and per question and record its members, its data's hex and text; with room to spare,
// so that it is made once.
size_t ExpectedLength(const Message& message) {
    size_t length = 512 + message.Size() * 2 + message.Questions().size() * 320;
    for (const ResourceRecord& record : message.Records()) length += kRecordMembersRoom + 64 + size_t{record.rdLength} * 4;
    return length;
}

}  // namespace

bool RecordJson(const Message& message, const ResourceRecord& record, Json& out) {
    std::string text;
    JsonText json(text);
    if (!RecordJsonText(json, message, record, nullptr)) return false;
    json.Finish();
    out = Json::parse(text);
    return true;
}

std::string ReplyAsJson(const Message& message, const ReplySource& source) {
    std::string doc;
    JsonText json(doc, ExpectedLength(message));
    std::optional<size_t> malformedAt;
    json.BeginObject();

    if (message.HasHeader()) {
        const MessageHeader& header = message.Header();
        HeaderMembers(json, header);

        WireReader reply = message.Reader();
        JsonNames names;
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
        const ResourceRecord* opt = nullptr;
        for (int section = 0; section < 3; ++section) {
            json.Key(kSections[section]);
            json.BeginArray();
            if (!malformedAt) {
                const std::span<const ResourceRecord> read = message.Records(static_cast<MessageSection>(section));
                for (const ResourceRecord& record : read) {
                    if (section == 2 && record.type == kTypeOpt && opt == nullptr) {
                        opt = &record;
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
        if (opt != nullptr) EdnsMember(json, message, *opt, header.Rcode());
    } else {
        malformedAt = 0;
    }
    if (malformedAt) {
        json.Key("malformedAt");
        json.Number(*malformedAt);
    }
    SourceMembers(json, message, source);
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
