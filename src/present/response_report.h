#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "output/output_log.h"
#include "wire/message.h"

namespace vexor {

// The storage a report is built in, kept for the next report: a caller that reports many
// replies keeps one (with one Message) and allocates nothing once they have warmed up. One report
// at a time per scratch.
class ReportScratch {
public:
    ReportScratch();
    ~ReportScratch();
    ReportScratch(const ReportScratch&) = delete;
    ReportScratch& operator=(const ReportScratch&) = delete;

    struct Storage;  // defined where the report is written

private:
    friend void ReportResponse(OutputLog& log, const Message& message, ReportScratch& scratch);
    std::unique_ptr<Storage> storage_;
};

// Writes the whole report of a received reply into the log: header lines, then the answer,
// authority and additional sections; where the message could not be read to its end, what was
// read and then one error row that says at which byte. Holds the output lock for its whole length
// and reaches the log's listeners as one batch. Reads the received bytes only through the message.
void ReportResponse(OutputLog& log, const Message& message, ReportScratch& scratch);
// The same with a scratch of its own.
void ReportResponse(OutputLog& log, const Message& message);
// Reads reply[0, length) into a message of its own, then reports it. Never reads beyond it.
void ReportResponse(OutputLog& log, const uint8_t* reply, size_t length);

}  // namespace vexor
