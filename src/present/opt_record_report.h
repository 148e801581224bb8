#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/message.h"
#include "wire/wire_reader.h"
#include "wire/type_codes.h"

namespace vexor {

// The EDNS fields of a reply's OPT record (in its additional section).
struct OptRecordFields {
    bool present = false;
    uint16_t payloadSize = 0;  // the CLASS field
    uint8_t extendedRcode = 0; // the upper 8 bits of the 12-bit response code
    uint8_t version = 0;
    bool dnssecOk = false;
};

// The EDNS fields of a message's OPT record (see Message::Opt: the first one of the additional
// section that a walk by the records' lengths reaches). Not present when the walk leaves the
// received bytes first.
OptRecordFields FindOptRecord(const Message& message);
// The same for the received bytes of a reply, read into a message of its own.
OptRecordFields FindOptRecord(const uint8_t* reply, size_t length);

// The response code of a reply: the header's 4 bits, with the OPT record's upper 8 bits when
// they are not zero.
unsigned FullResponseCode(unsigned headerRcode, const OptRecordFields& opt);

// The name of an Extended DNS Error information code ("Stale Answer"), "Unknown" beyond the list.
std::u16string_view ExtendedErrorName(uint16_t infoCode);

inline constexpr uint16_t kOptionNsid = 3;
inline constexpr uint16_t kOptionExtendedError = 15;

// The data column of an OPT pseudo-record: its EDNS fields on one line, then one continuation
// line per option (NSID as text and hex, Extended DNS Error as code, name and text, any other
// as hex). Options that do not fit the record's data end the list as a line of their bytes in
// hex. Fails the reader only when the record's data itself lies beyond the received bytes.
// (To a std::u16string or a Utf8Text, text/text_out.h.)
template <typename S>
void AppendOptRecordData(WireReader& reply, uint16_t klass, uint32_t ttl, size_t rdata, uint16_t rdLength, S& out);

}  // namespace vexor
