// libFuzzer target for what a zone transfer does with received messages: each message's TSIG
// record found and checked (with a fixed key and request MAC), the transfer's end followed, and
// every record written as a zone-file line. Input: one byte (odd: IXFR, even: AXFR), then
// messages, each behind a 2-byte length, as a TCP stream carries them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "present/zone_text.h"
#include "wire/message.h"
#include "wire/transfer_progress.h"
#include "wire/tsig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vexor::TsigKey key{"xfr-key.example", vexor::TsigAlgorithm::HmacSha256, {1, 2, 3, 4}};
    vexor::TsigVerifier verifier(key, std::vector<uint8_t>(32, 7));
    if (size == 0) return 0;
    vexor::TransferProgress progress((data[0] & 1) != 0 ? vexor::kTypeIxfr : vexor::kTypeAxfr);
    vexor::Message message;
    size_t answers = 0;
    size_t at = 1;
    while (size - at >= 2) {
        const size_t length = static_cast<size_t>(data[at]) << 8 | data[at + 1];
        at += 2;
        if (length > size - at) break;
        // A copy of exactly the message's length, so that a read past it is caught.
        const std::vector<uint8_t> bytes(data + at, data + at + length);
        at += length;
        verifier.Check(bytes, 1000);
        vexor::ParseMessage(bytes.data(), bytes.size(), message);
        const size_t before = progress.Records();
        const vexor::TransferProgress::Step step = progress.Take(message);
        answers += message.Records(vexor::MessageSection::Answer).size();
        if (progress.Records() < before || progress.Records() > answers) std::abort();
        for (const vexor::ResourceRecord& record : message.Records()) {
            const std::string line = vexor::ZoneRecordLine(message, record);
            if (line.find('\n') != std::string::npos) std::abort();  // one record, one line
            vexor::ZoneRecordData(message, record);
        }
        if (step != vexor::TransferProgress::Step::More) break;
    }
    return 0;
}
