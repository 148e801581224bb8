#include "wire/message.h"

#include <limits>

#include "wire/name_decoding.h"
#include "wire/type_codes.h"

namespace vexor {

namespace {

// The fewest bytes a question (root name, type, class) and a record (root name, fixed fields)
// take: what the received bytes can hold bounds what is reserved for a header's counts.
constexpr size_t kSmallestQuestion = 5;
constexpr size_t kSmallestRecord = 11;

// Skips a name by its lengths only: labels up to the root, or up to a pointer. False when it
// leaves the received bytes or holds a length that is neither.
bool SkipByLengths(WireReader& r, size_t& pos) {
    for (unsigned labels = 0; labels < 128; ++labels) {
        const uint8_t b = r.U8(pos);
        if (r.Failed()) return false;
        if (b == 0) {
            pos += 1;
            return true;
        }
        if (b >= 0xC0) {
            pos += 2;
            return r.Has(pos - 2, 2);
        }
        if (b > 63) return false;
        pos += 1 + b;
    }
    return false;
}

// The OPT record's fixed fields as the walk by lengths finds them, taken up at `pos` where the
// parse stopped: at question `question`, or (once that is `questions`) at record `record`.
OptRecordFixedFields OptByLengths(const uint8_t* data, size_t size, size_t pos, unsigned question, unsigned questions,
                                  unsigned record, unsigned firstAdditional, unsigned records) {
    WireReader r(data, size);
    OptRecordFixedFields opt;
    for (; question < questions; ++question) {
        if (!SkipByLengths(r, pos)) return opt;
        pos += 4;
    }
    for (; record < records; ++record) {
        if (!SkipByLengths(r, pos) || !r.Has(pos, 10)) return opt;
        if (record >= firstAdditional && r.U16(pos) == kTypeOpt) {
            opt.present = true;
            opt.klass = r.U16(pos + 2);
            opt.ttl = r.U32(pos + 4);
            return opt;
        }
        pos += 10 + size_t{r.U16(pos + 8)};
    }
    return opt;
}

uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// Names read whole in this message, by where their labels begin, with the pointers they took. A
// name that is a lone pointer to one of them (most owners are) reads whole with one hop more, so
// it is not walked again. One slot per few offsets: a name whose slot another takes is walked
// again. For one message only.
class ReadNames {
public:
    // The bytes the name at `position` takes there when it reads whole (checked as DecodeName
    // reads it), else 0; `plain` as NameExtent gives it.
    size_t Extent(const uint8_t* data, size_t size, size_t position, bool& plain) {
        uint32_t offset = static_cast<uint32_t>(position);
        const bool lone = position + 1 < size && data[position] >= 0xC0;
        if (lone) {
            offset = static_cast<uint32_t>(data[position] & 0x3F) << 8 | data[position + 1];
            const size_t slot = Slot(offset);
            if ((used_ >> slot & 1) != 0 && offsets_[slot] == offset && hops_[slot] < kMaxPointerHops) {
                plain = true;
                return 2;
            }
        }
        unsigned hops = 0;
        const size_t n = NameExtent(data, size, position, &plain, &hops);
        if (n != 0) {
            // A lone pointer stands for the name it leads to, which took one hop less.
            const size_t slot = Slot(offset);
            used_ |= uint64_t{1} << slot;
            offsets_[slot] = offset;
            hops_[slot] = static_cast<uint8_t>(lone ? hops - 1 : hops);
        }
        return n;
    }

private:
    static constexpr size_t kSlots = 64;  // one bit each in used_
    static size_t Slot(uint32_t offset) { return (offset ^ offset >> 6) & (kSlots - 1); }

    uint64_t used_ = 0;
    uint32_t offsets_[kSlots];
    uint8_t hops_[kSlots];
};

enum class RecordRead { Broken, DataCut, Whole };

// The record at `position`: its owner checked as DecodeName reads it, `plain` as NameExtent
// gives it. Whole, or where it stops: Broken (the owner or the fixed fields do not fit) or
// DataCut (the fixed fields are filled in, the data is not all there).
inline RecordRead ReadRecordAt(const uint8_t* data, size_t size, size_t position, ResourceRecord& record, bool& plain,
                               ReadNames& names) {
    const size_t n = names.Extent(data, size, position, plain);
    const size_t fixed = position + n;  // a name read whole ends within the received bytes
    if (n == 0 || size - fixed < 10) return RecordRead::Broken;
    const uint8_t* const p = data + fixed;
    record.owner = static_cast<uint32_t>(position);
    record.type = Load16(p);
    record.klass = Load16(p + 2);
    record.ttl = Load32(p + 4);
    record.rdLength = Load16(p + 8);
    record.rdata = static_cast<uint32_t>(fixed + 10);
    return size - record.rdata < record.rdLength ? RecordRead::DataCut : RecordRead::Whole;
}

}  // namespace

bool ParseMessage(const uint8_t* data, size_t size, Message& m) {
    // No DNS message is longer than 65535 bytes; offsets are kept in 32 bits.
    if (size > std::numeric_limits<uint32_t>::max()) size = std::numeric_limits<uint32_t>::max();
    if (data == nullptr) size = 0;
    m.data_ = data;
    m.size_ = size;
    m.hasHeader_ = false;
    m.complete_ = false;
    m.malformedAt_ = 0;
    m.end_ = 0;
    m.header_ = MessageHeader{};
    m.questions_.clear();
    m.records_.clear();
    m.sectionStart_ = {};
    m.opt_ = OptRecordFixedFields{};
    if (size < kMessageHeaderSize) return false;

    MessageHeader& h = m.header_;
    h.id = Load16(data);
    h.flags = Load16(data + 2);
    for (size_t i = 0; i < 4; ++i) h.counts[i] = Load16(data + 4 + 2 * i);
    m.hasHeader_ = true;

    const unsigned questions = h.counts[0];
    const unsigned firstAuthority = h.counts[1];
    const unsigned firstAdditional = firstAuthority + h.counts[2];
    const unsigned records = firstAdditional + h.counts[3];
    // Room for what the header counts, but never more than the received bytes can hold.
    const size_t left = size - kMessageHeaderSize;
    if (m.questions_.capacity() < questions)
        m.questions_.reserve(questions < left / kSmallestQuestion ? questions : left / kSmallestQuestion);
    if (m.records_.capacity() < records)
        m.records_.reserve(records < left / kSmallestRecord ? records : left / kSmallestRecord);
    m.sectionStart_ = {0, firstAuthority, firstAdditional, records};

    // While no name on the way has an odd length byte, the walk by lengths is where this parse
    // is, and an OPT record the parse reaches is the one that walk finds.
    bool plainWalk = true;
    // The parse stops at question `question`, or (once that is `questions`) at record `record`:
    // the sections end there.
    auto stop = [&](size_t at, unsigned question, unsigned record) {
        m.malformedAt_ = at;
        for (uint32_t& start : m.sectionStart_)
            if (start > record) start = record;
        if (plainWalk && !m.opt_.present && h.counts[3] != 0)
            m.opt_ = OptByLengths(data, size, at, question, questions, record, firstAdditional, records);
        return false;
    };

    ReadNames names;
    size_t pos = kMessageHeaderSize;
    for (unsigned i = 0; i < questions; ++i) {
        bool plain = true;
        const size_t n = names.Extent(data, size, pos, plain);
        if (n == 0 || size - (pos + n) < 4) return stop(pos, i, 0);
        const uint8_t* const p = data + pos + n;
        m.questions_.push_back(Question{static_cast<uint32_t>(pos), Load16(p), Load16(p + 2)});
        plainWalk = plainWalk && plain;
        pos += n + 4;
    }

    for (unsigned i = 0; i < records; ++i) {
        ResourceRecord r;
        bool plain = true;
        const RecordRead read = ReadRecordAt(data, size, pos, r, plain, names);
        if (read == RecordRead::Broken) return stop(pos, questions, i);
        plainWalk = plainWalk && plain;
        r.section = i < firstAuthority    ? MessageSection::Answer
                    : i < firstAdditional ? MessageSection::Authority
                                          : MessageSection::Additional;
        if (r.section == MessageSection::Additional && r.type == kTypeOpt && plainWalk && !m.opt_.present)
            m.opt_ = OptRecordFixedFields{true, r.klass, r.ttl};
        if (read == RecordRead::DataCut) return stop(pos, questions, i);
        m.records_.push_back(r);
        pos = r.End();
    }
    m.complete_ = true;
    m.end_ = pos;
    return true;
}

bool ReadResourceRecord(WireReader& message, size_t position, ResourceRecord& record) {
    bool plain = true;
    ReadNames names;
    if (ReadRecordAt(message.Data(), message.Size(), position, record, plain, names) == RecordRead::Whole) return true;
    message.Fail();
    return false;
}

}  // namespace vexor
