#pragma once
#include <cstddef>
#include <cstdint>

#include "wire/message.h"
#include "wire/type_codes.h"

namespace vexor {

constexpr bool IsTransferType(uint16_t type) { return type == kTypeAxfr || type == kTypeIxfr; }

// Follows the messages of a zone transfer's answer to tell where it ends: an AXFR (RFC 5936) at
// the SOA record that closes it; an IXFR (RFC 1995) at the SOA of the new serial that closes the
// last difference sequence, at the closing SOA of an answer in the AXFR form, or after a lone SOA
// (the asker is up to date).
class TransferProgress {
public:
    explicit TransferProgress(uint16_t type) : type_(type) {}

    enum class Step {
        More,       // the transfer goes on: read the next message
        Done,       // this message ended it
        Refused,    // the first message's response code is not NOERROR
        Failed,     // a later message's response code is not NOERROR
        NoSoa,      // the answer does not begin with a SOA record
        Malformed,  // the message cannot be read to its end
    };
    // The next message of the answer, as received.
    Step Take(const Message& message);

    size_t Records() const { return records_; }   // answer records so far
    size_t Messages() const { return messages_; }
    size_t Bytes() const { return bytes_; }
    uint32_t Serial() const { return serial_; }    // the first SOA's
    // Whether an IXFR answer came in the AXFR form (the whole zone), once that is known.
    bool WholeZone() const { return form_ == Form::WholeZone; }
    // Whether the record at this index of the answer (counted over every message) is the SOA that
    // closes an AXFR (or an IXFR in the AXFR form): a zone file leaves it out.
    size_t ClosingSoaIndex() const { return closingSoa_; }

private:
    enum class Form { Unknown, WholeZone, Differences };
    uint16_t type_;
    size_t records_ = 0;
    size_t messages_ = 0;
    size_t bytes_ = 0;
    uint32_t serial_ = 0;
    Form form_ = Form::Unknown;
    size_t laterSoas_ = 0;  // SOA records after the first
    size_t closingSoa_ = static_cast<size_t>(-1);
};

}  // namespace vexor
