#pragma once
#include <memory>
#include <string>

#include "wire/message.h"

namespace vexor {

// The storage the printed columns are built with, kept for the next reply (see ReportScratch).
class ColumnsScratch {
public:
    ColumnsScratch();
    ~ColumnsScratch();
    ColumnsScratch(const ColumnsScratch&) = delete;
    ColumnsScratch& operator=(const ColumnsScratch&) = delete;

    struct Storage;  // defined where the columns are written

private:
    friend void AppendReportColumns(std::string& out, const Message& message, bool colour, ColumnsScratch& scratch);
    std::unique_ptr<Storage> storage_;
};

// Appends a reply's report as vexor-query prints it, in UTF-8: every row ReportResponse writes,
// each laid out in columns as a lone row is (LayoutRowAsColumns: the cells at their stops, an
// overflowing cell pushing the next one space right), coloured by its kind when `colour` is set
// (escape sequences, for a terminal), one line feed per row. Written from the message itself,
// not from the rows: the same bytes, without the window's UTF-16 text and mark-up between.
void AppendReportColumns(std::string& out, const Message& message, bool colour, ColumnsScratch& scratch);
// Whether the report of the message ends without an error row: the message was read whole.
bool ReportReadsWhole(const Message& message);

// The same with a scratch of its own.
void AppendReportColumns(std::string& out, const Message& message, bool colour);

}  // namespace vexor
