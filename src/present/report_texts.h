#pragma once
#include <string_view>

namespace vexor {

// The fixed texts of a reply's report, shared by its two writers: the rows (response_report.h)
// and the printed columns (report_columns.h).

inline constexpr std::u16string_view kResponseCodeTexts[] = {
    u"No Error",
    u"Format Error - The name server was unable to interpret the query.",
    u"Server Failure - The name server was unable to process this query due to a problem with the name "
    u"server.",
    u"Name Error - Meaningful only for responses from an authoritative name server, this code signifies that "
    u"the domain name referenced in the query does not exist.",
    u"Not Implemented - The name server does not support the requested kind of query.",
    u"Refused - The name server refuses to perform the specified operation for policy reasons.",
};

inline std::u16string_view ResponseCodeText(unsigned rcode) {
    if (rcode == 16) return u"BADVERS - The name server does not support the EDNS version of the query.";
    return rcode <= 5 ? kResponseCodeTexts[rcode] : u"Unknow Error";
}

inline constexpr std::u16string_view kSectionTitles[3] = {u"Answer Records: ", u"Name Server Records: ",
                                                          u"Additional Records: "};

// The row that heads each section's records.
inline constexpr std::u16string_view kRecordHeading = u"Name<20>Class<05>Type<10>TTL<10>Data";

}  // namespace vexor
