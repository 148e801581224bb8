#include "app/query_type_table.h"

namespace vexor::app {

namespace {

std::vector<QueryTypeEntry> BuildTable() {
    std::vector<QueryTypeEntry> rows = {
        {GroupCommon, 1, u"IPv4 address"},
        {GroupCommon, 28, u"IPv6 address"},
        {GroupCommon, 33, u"Server location"},
        {GroupCommon, 2, u"Authoritative name server"},
        {GroupCommon, 5, u"Canonical/Alias name"},
        {GroupCommon, 6, u"DNS zone information"},
        {GroupCommon, 12, u"Reverse look up"},
        {GroupCommon, 15, u"Mail exchange server"},
        {GroupCommon, 16, u"Non-formatted text"},
    };
    auto other = [&rows](int code) { rows.push_back({GroupOther, static_cast<uint16_t>(code), nullptr}); };
    other(3);
    other(4);
    for (int c = 7; c <= 14; ++c)
        if (c != 12) other(c);
    for (int c = 17; c <= 41; ++c)
        if (c != 28 && c != 33) other(c);
    other(43);
    for (int c = 46; c <= 49; ++c) other(c);
    for (int c = 100; c <= 103; ++c) other(c);
    for (int c = 248; c <= 255; ++c) other(c);
    other(65281);
    other(65282);
    for (int c : {44, 45, 50, 51, 52, 53, 59, 60, 61, 62, 63, 64, 65, 99, 108, 109, 256, 257})
        rows.push_back({GroupNewer, static_cast<uint16_t>(c), nullptr});
    return rows;
}

}  // namespace

const std::vector<QueryTypeEntry>& QueryTypeTable() {
    static const std::vector<QueryTypeEntry> table = BuildTable();
    return table;
}

}  // namespace vexor::app
