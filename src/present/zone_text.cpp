/*
 * Renders one record of a parsed message as a zone-file line, or as its data alone. Both go
 * through one helper, which writes the data as UTF-8 and tells whether it came out in the generic
 * form. The full line renders the data first, because that answer decides how the type in front of
 * it is spelled.
 */
#include "present/zone_text.h"

#include "present/record_layouts.h"
#include "text/decimal.h"
#include "text/text_out.h"
#include "wire/name_decoding.h"
#include "wire/type_names.h"

namespace vexor {

namespace {

// Written in UTF-8 from the message, as the columns are.
bool AppendData(Utf8Text& out, const Message& message, const ResourceRecord& record) {
    bool generic = false;
    AppendZoneRecordData(record.type, message.Reader(), record.rdata, record.rdLength, out, &generic);
    return generic;
}

}  // namespace

std::string ZoneRecordLine(const Message& message, const ResourceRecord& record) {
    WireReader reader = message.Reader();
    char name[kNameChars];
    size_t chars = 0;
    DecodeName(reader, record.owner, name, kNameChars, &chars);
    std::string data;
    bool generic = false;
    {
        Utf8Text dataText(data);
        generic = AppendData(dataText, message, record);
    }
    // Takes just the counted characters, without the final dot, which is added below.
    std::string line(name, chars);
    {
        Utf8Text out(line);
        out.push_back('.');  // the root, with no label, is "."
        out.push_back(' ');
        AppendDecimal(out, record.ttl);
        out.push_back(' ');
        out.append(ZoneClassName(record.klass));
        out.push_back(' ');
        // Data in the generic form goes with a type given by number, so type 65280 would read
        // TYPE65280.
        if (generic) {
            Put(out, "TYPE"_text);
            AppendDecimal(out, record.type);
        } else {
            AppendZoneTypeName(out, record.type);
        }
        out.push_back(' ');
        out.append(data);
    }
    return line;
}

std::string ZoneRecordData(const Message& message, const ResourceRecord& record) {
    std::string data;
    {
        Utf8Text out(data);
        AppendData(out, message, record);
    }
    return data;
}

}  // namespace vexor
