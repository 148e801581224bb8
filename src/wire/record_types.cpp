#include "wire/record_types.h"

#include <algorithm>

namespace vexor {

namespace {

using namespace std::string_view_literals;
using G = PickerGroup;

// One row per type, in code order. The mnemonic is the program's own (TEXT, NSAPPTR); the zone
// spelling is the registry's, empty where the registry names no such type.
constexpr RecordType kTypes[] = {
    {1, u"A"sv, "A"sv, G::Common, 1, u"IPv4 address"sv},
    {2, u"NS"sv, "NS"sv, G::Common, 4, u"Authoritative name server"sv},
    {3, u"MD"sv, "MD"sv, G::Other, 0},
    {4, u"MF"sv, "MF"sv, G::Other, 0},
    {5, u"CNAME"sv, "CNAME"sv, G::Common, 5, u"Canonical/Alias name"sv},
    {6, u"SOA"sv, "SOA"sv, G::Common, 6, u"DNS zone information"sv},
    {7, u"MB"sv, "MB"sv, G::Other, 0},
    {8, u"MG"sv, "MG"sv, G::Other, 0},
    {9, u"MR"sv, "MR"sv, G::Other, 0},
    {10, u"NULL"sv, "NULL"sv, G::Other, 0},
    {11, u"WKS"sv, "WKS"sv, G::Other, 0},
    {12, u"PTR"sv, "PTR"sv, G::Common, 7, u"Reverse look up"sv},
    {13, u"HINFO"sv, "HINFO"sv, G::Other, 0},
    {14, u"MINFO"sv, "MINFO"sv, G::Other, 0},
    {15, u"MX"sv, "MX"sv, G::Common, 8, u"Mail exchange server"sv},
    {16, u"TEXT"sv, "TXT"sv, G::Common, 9, u"Non-formatted text"sv},
    {17, u"RP"sv, "RP"sv, G::Other, 0},
    {18, u"AFSDB"sv, "AFSDB"sv, G::Other, 0},
    {19, u"X25"sv, "X25"sv, G::Other, 0},
    {20, u"ISDN"sv, "ISDN"sv, G::Other, 0},
    {21, u"RT"sv, "RT"sv, G::Other, 0},
    {22, u"NSAP"sv, "NSAP"sv, G::Other, 0},
    {23, u"NSAPPTR"sv, "NSAP-PTR"sv, G::Other, 0},
    {24, u"SIG"sv, "SIG"sv, G::Other, 0},
    {25, u"KEY"sv, "KEY"sv, G::Other, 0},
    {26, u"PX"sv, "PX"sv, G::Other, 0},
    {27, u"GPOS"sv, "GPOS"sv, G::Other, 0},
    {28, u"AAAA"sv, "AAAA"sv, G::Common, 2, u"IPv6 address"sv},
    {29, u"LOC"sv, "LOC"sv, G::Other, 0},
    {30, u"NXT"sv, "NXT"sv, G::Other, 0},
    {31, u"EID"sv, "EID"sv, G::Other, 0},
    {32, u"NIMLOC"sv, "NIMLOC"sv, G::Other, 0},
    {33, u"SRV"sv, "SRV"sv, G::Common, 3, u"Server location"sv},
    {34, u"ATMA"sv, "ATMA"sv, G::Other, 0},
    {35, u"NAPTR"sv, "NAPTR"sv, G::Other, 0},
    {36, u"KX"sv, "KX"sv, G::Other, 0},
    {37, u"CERT"sv, "CERT"sv, G::Other, 0},
    {38, u"A6"sv, "A6"sv, G::Other, 0},
    {39, u"DNAME"sv, "DNAME"sv, G::Other, 0},
    {40, u"SINK"sv, "SINK"sv, G::Other, 0},
    {41, u"OPT"sv, "OPT"sv, G::Other, 0},
    {43, u"DS"sv, "DS"sv, G::Other, 0},
    {44, u"SSHFP"sv, "SSHFP"sv, G::Newer, 0},
    {45, u"IPSECKEY"sv, "IPSECKEY"sv, G::Newer, 0},
    {46, u"RRSIG"sv, "RRSIG"sv, G::Other, 0},
    {47, u"NSEC"sv, "NSEC"sv, G::Other, 0},
    {48, u"DNSKEY"sv, "DNSKEY"sv, G::Other, 0},
    {49, u"DHCID"sv, "DHCID"sv, G::Other, 0},
    {50, u"NSEC3"sv, "NSEC3"sv, G::Newer, 0},
    {51, u"NSEC3PARAM"sv, "NSEC3PARAM"sv, G::Newer, 0},
    {52, u"TLSA"sv, "TLSA"sv, G::Newer, 0},
    {53, u"SMIMEA"sv, "SMIMEA"sv, G::Newer, 0},
    {59, u"CDS"sv, "CDS"sv, G::Newer, 0},
    {60, u"CDNSKEY"sv, "CDNSKEY"sv, G::Newer, 0},
    {61, u"OPENPGPKEY"sv, "OPENPGPKEY"sv, G::Newer, 0},
    {62, u"CSYNC"sv, "CSYNC"sv, G::Newer, 0},
    {63, u"ZONEMD"sv, "ZONEMD"sv, G::Newer, 0},
    {64, u"SVCB"sv, "SVCB"sv, G::Newer, 0},
    {65, u"HTTPS"sv, "HTTPS"sv, G::Newer, 0},
    {99, u"SPF"sv, "SPF"sv, G::Newer, 0},
    {100, u"UINFO"sv, "UINFO"sv, G::Other, 0},
    {101, u"UID"sv, "UID"sv, G::Other, 0},
    {102, u"GID"sv, "GID"sv, G::Other, 0},
    {103, u"UNSPEC"sv, "UNSPEC"sv, G::Other, 0},
    {108, u"EUI48"sv, "EUI48"sv, G::Newer, 0},
    {109, u"EUI64"sv, "EUI64"sv, G::Newer, 0},
    {248, u"ADDRS"sv, ""sv, G::Other, 0},
    {249, u"TKEY"sv, "TKEY"sv, G::Other, 0},
    {250, u"TSIG"sv, "TSIG"sv, G::Other, 0},
    {251, u"IXFR"sv, "IXFR"sv, G::Other, 0},
    {252, u"AXFR"sv, "AXFR"sv, G::Other, 0},
    {253, u"MAILB"sv, "MAILB"sv, G::Other, 0},
    {254, u"MAILA"sv, "MAILA"sv, G::Other, 0},
    {255, u"ANY"sv, "ANY"sv, G::Other, 0},
    {256, u"URI"sv, "URI"sv, G::Newer, 0},
    {257, u"CAA"sv, "CAA"sv, G::Newer, 0},
    {65281, u"WINS"sv, ""sv, G::Other, 0},
    {65282, u"WINSR"sv, ""sv, G::Other, 0},
};

constexpr bool InCodeOrder() {
    for (size_t i = 1; i < std::size(kTypes); ++i)
        if (kTypes[i - 1].code >= kTypes[i].code) return false;
    return true;
}
static_assert(InCodeOrder(), "the rows are looked up by a binary search on the code");

std::vector<const RecordType*> BuildPicker() {
    std::vector<const RecordType*> rows;
    for (const RecordType& t : kTypes)
        if (t.group == G::Common) rows.push_back(&t);
    std::sort(rows.begin(), rows.end(),
              [](const RecordType* a, const RecordType* b) { return a->commonRank < b->commonRank; });
    for (G group : {G::Other, G::Newer})
        for (const RecordType& t : kTypes)
            if (t.group == group) rows.push_back(&t);
    return rows;
}

}  // namespace

std::span<const RecordType> RecordTypes() { return kTypes; }

const RecordType* FindRecordType(uint16_t code) {
    const auto it = std::lower_bound(std::begin(kTypes), std::end(kTypes), code,
                                     [](const RecordType& t, uint16_t c) { return t.code < c; });
    return it != std::end(kTypes) && it->code == code ? &*it : nullptr;
}

const std::vector<const RecordType*>& PickerTypes() {
    static const std::vector<const RecordType*> rows = BuildPicker();
    return rows;
}

}  // namespace vexor
