#include "present/zone_text.h"

#include "present/record_layouts.h"
#include "text/text_encoding.h"
#include "wire/name_decoding.h"
#include "wire/type_names.h"

namespace vexor {

namespace {

bool AppendData(std::u16string& out, const Message& message, const ResourceRecord& record) {
    bool generic = false;
    AppendZoneRecordData(record.type, message.Reader(), record.rdata, record.rdLength, out, &generic);
    return generic;
}

}  // namespace

std::string ZoneRecordLine(const Message& message, const ResourceRecord& record) {
    WireReader reader = message.Reader();
    char16_t name[kNameChars];
    size_t chars = 0;
    DecodeName(reader, record.owner, name, kNameChars, &chars);
    std::u16string line(name, chars);
    line.push_back(u'.');  // the root, with no label, is "."
    line.push_back(u' ');
    line += Utf8ToUtf16(std::to_string(record.ttl));
    line.push_back(u' ');
    line += Utf8ToUtf16(ZoneClassName(record.klass));
    line.push_back(u' ');
    std::u16string data;
    if (AppendData(data, message, record)) {
        line += Utf8ToUtf16("TYPE" + std::to_string(record.type));
    } else {
        AppendZoneTypeName(line, record.type);
    }
    line.push_back(u' ');
    line += data;
    return Utf16ToUtf8(line);
}

std::string ZoneRecordData(const Message& message, const ResourceRecord& record) {
    std::u16string data;
    AppendData(data, message, record);
    return Utf16ToUtf8(data);
}

}  // namespace vexor
