#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "wire/wire_reader.h"

namespace vexor {

inline constexpr size_t kMessageHeaderSize = 12;

// The 12-byte header of a message.
struct MessageHeader {
    uint16_t id = 0;
    uint16_t flags = 0;                // the 16 bits after the ID: QR OPCODE AA TC RD RA Z AD CD RCODE
    std::array<uint16_t, 4> counts{};  // QDCOUNT, ANCOUNT, NSCOUNT, ARCOUNT

    bool Qr() const { return (flags & 0x8000) != 0; }
    unsigned Opcode() const { return (flags >> 11) & 0x0F; }
    bool Aa() const { return (flags & 0x0400) != 0; }
    bool Tc() const { return (flags & 0x0200) != 0; }
    bool Rd() const { return (flags & 0x0100) != 0; }
    bool Ra() const { return (flags & 0x0080) != 0; }
    bool Ad() const { return (flags & 0x0020) != 0; }
    bool Cd() const { return (flags & 0x0010) != 0; }
    unsigned Rcode() const { return flags & 0x000F; }  // the header's 4 bits only
};

// Names are kept as the offset where they begin in the message: their text is read from there
// (DecodeName) by whoever shows them, and a name the parse accepted always reads whole.
struct Question {
    uint32_t name = 0;
    uint16_t type = 0;
    uint16_t klass = 0;
};

enum class MessageSection : uint8_t { Answer, Authority, Additional };

struct ResourceRecord {
    uint32_t owner = 0;  // where the owner name, and so the record, begins
    uint32_t rdata = 0;  // where its data begins; the rdLength bytes from there were all received
    uint32_t ttl = 0;
    uint16_t type = 0;
    uint16_t klass = 0;
    uint16_t rdLength = 0;
    MessageSection section = MessageSection::Answer;

    size_t End() const { return size_t{rdata} + rdLength; }
};

// The class and TTL fields of a reply's OPT record, which carry its EDNS values. They are those of
// the first OPT record of the additional section that a walk by the records' lengths alone
// reaches: the header's EDNS values are known even when a record before it, or its own data,
// cannot be read, and unknown once a name on the way holds a length byte of 64 to 191.
struct OptRecordFixedFields {
    bool present = false;
    uint16_t klass = 0;
    uint32_t ttl = 0;
};

// A received message read once: its header, questions and records as views into the received
// bytes, which the caller keeps unchanged for as long as the message is used. A caller that
// reads many messages keeps one Message: a parse reuses its storage and allocates nothing once
// it has grown to the largest message seen.
class Message {
public:
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // A reader over the received bytes, for the text of names and record data.
    WireReader Reader() const { return WireReader(data_, size_); }

    // False when fewer than 12 bytes were received: nothing else was read.
    bool HasHeader() const { return hasHeader_; }
    const MessageHeader& Header() const { return header_; }
    std::span<const Question> Questions() const { return questions_; }
    // Every record read, in the order received (answers, then authority, then additional).
    std::span<const ResourceRecord> Records() const { return records_; }
    std::span<const ResourceRecord> Records(MessageSection section) const {
        const auto s = static_cast<size_t>(section);
        return std::span<const ResourceRecord>(records_).subspan(sectionStart_[s], sectionStart_[s + 1] - sectionStart_[s]);
    }
    const OptRecordFixedFields& Opt() const { return opt_; }

    // Whether the header and every question and record it counts were read. When not, the parse
    // stopped at the first one that does not lie within the received bytes (its name runs past
    // them, loops, points into the header or is too long; its fixed fields or data are cut short),
    // and MalformedAt says where that one begins (0 without a header). What comes before it was
    // read as usual.
    bool Complete() const { return complete_; }
    size_t MalformedAt() const { return malformedAt_; }
    // Where a complete message ends: bytes received after it belong to no DNS field.
    size_t End() const { return end_; }

private:
    friend bool ParseMessage(const uint8_t* data, size_t size, Message& message);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool hasHeader_ = false;
    bool complete_ = false;
    size_t malformedAt_ = 0;
    size_t end_ = 0;
    MessageHeader header_;
    std::vector<Question> questions_;
    std::vector<ResourceRecord> records_;
    std::array<uint32_t, 4> sectionStart_{};  // the first record of each section, then the end
    OptRecordFixedFields opt_;
};

// Reads data[0, size) into `message` (its former contents are dropped). Every read stays within
// the received bytes; names are checked as DecodeName reads them. Returns message.Complete().
bool ParseMessage(const uint8_t* data, size_t size, Message& message);

// Reads the one resource record at `position`. False, with the reader failed, when its owner name,
// fixed fields or data do not lie within the received bytes.
bool ReadResourceRecord(WireReader& message, size_t position, ResourceRecord& record);

}  // namespace vexor
