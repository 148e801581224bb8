#include "wire/transfer_progress.h"
#include "wire/type_codes.h"

namespace vexor {

namespace {

// The serial of a SOA record: after its two names, the first of its five numbers.
bool SoaSerial(const Message& message, const ResourceRecord& record, uint32_t& serial) {
    if (record.rdLength < 22) return false;
    serial = message.Reader().U32(record.End() - 20);
    return true;
}
}  // namespace

TransferProgress::Step TransferProgress::Take(const Message& message) {
    ++messages_;
    bytes_ += message.Size();
    if (!message.HasHeader()) return Step::Malformed;
    if (message.Header().Rcode() != 0) return messages_ == 1 ? Step::Refused : Step::Failed;
    if (!message.Complete()) return Step::Malformed;

    const std::span<const ResourceRecord> answers = message.Records(MessageSection::Answer);
    for (size_t i = 0; i < answers.size(); ++i) {
        const ResourceRecord& record = answers[i];
        const size_t index = records_++;
        const bool soa = record.type == kTypeSoa;
        uint32_t serial = 0;
        if (soa && !SoaSerial(message, record, serial)) return Step::Malformed;
        if (index == 0) {
            if (!soa) return Step::NoSoa;
            serial_ = serial;
            // An IXFR's lone SOA: nothing has changed since the asker's serial.
            if (type_ == kTypeIxfr && answers.size() == 1 && messages_ == 1) return Step::Done;
            continue;
        }
        if (index == 1 && type_ == kTypeIxfr) form_ = soa ? Form::Differences : Form::WholeZone;
        if (index == 1 && type_ == kTypeAxfr) form_ = Form::WholeZone;
        if (!soa) continue;
        ++laterSoas_;
        bool closing = false;
        if (form_ == Form::WholeZone) {
            closing = true;
        } else {
            // Old and new SOAs in pairs, then the new serial once more: odd places close.
            closing = laterSoas_ % 2 == 1 && serial == serial_;
        }
        if (closing) {
            if (form_ == Form::WholeZone) closingSoa_ = index;
            // Records after the closing SOA would be the server's fault; the transfer ends here.
            return i + 1 == answers.size() ? Step::Done : Step::Malformed;
        }
    }
    return Step::More;
}

}  // namespace vexor
