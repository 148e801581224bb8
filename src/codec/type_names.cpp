#include "codec/type_names.h"

#include "output/decimal.h"

namespace vexor {

namespace {

// Codes 1 to 65; a null entry has no mnemonic.
constexpr const char16_t* kLowTypes[] = {
    nullptr,      u"A",       u"NS",     u"MD",     u"MF",      u"CNAME",    u"SOA",     u"MB",     u"MG",
    u"MR",        u"NULL",    u"WKS",    u"PTR",    u"HINFO",   u"MINFO",    u"MX",      u"TEXT",   u"RP",
    u"AFSDB",     u"X25",     u"ISDN",   u"RT",     u"NSAP",    u"NSAPPTR",  u"SIG",     u"KEY",    u"PX",
    u"GPOS",      u"AAAA",    u"LOC",    u"NXT",    u"EID",     u"NIMLOC",   u"SRV",     u"ATMA",   u"NAPTR",
    u"KX",        u"CERT",    u"A6",     u"DNAME",  u"SINK",    u"OPT",      nullptr,    u"DS",     u"SSHFP",
    u"IPSECKEY",  u"RRSIG",   u"NSEC",   u"DNSKEY", u"DHCID",   u"NSEC3",    u"NSEC3PARAM", u"TLSA", u"SMIMEA",
    nullptr,      nullptr,    nullptr,   nullptr,   nullptr,    u"CDS",      u"CDNSKEY", u"OPENPGPKEY", u"CSYNC",
    u"ZONEMD",    u"SVCB",    u"HTTPS",
};
constexpr const char16_t* kUserTypes[] = {u"SPF", u"UINFO", u"UID", u"GID", u"UNSPEC"};  // 99 to 103
constexpr const char16_t* kMetaTypes[] = {u"ADDRS", u"TKEY",  u"TSIG",  u"IXFR",
                                          u"AXFR",  u"MAILB", u"MAILA", u"ANY"};  // 248 to 255

}  // namespace

const char16_t* TypeName(uint32_t code) {
    code &= 0xFFFF;
    if (code < sizeof(kLowTypes) / sizeof(kLowTypes[0])) return kLowTypes[code];
    if (code >= 99 && code <= 103) return kUserTypes[code - 99];
    if (code == 108) return u"EUI48";
    if (code == 109) return u"EUI64";
    if (code >= 248 && code <= 255) return kMetaTypes[code - 248];
    if (code == 256) return u"URI";
    if (code == 257) return u"CAA";
    if (code == 0xFF01) return u"WINS";
    if (code == 0xFF02) return u"WINSR";
    return nullptr;
}

const char16_t* ClassName(uint32_t code) {
    switch (code & 0xFFFF) {
    case 1: return u"IN";
    case 2: return u"CSNET";
    case 3: return u"CHAOS";
    case 4: return u"HESIOD";
    case 254: return u"NONE";
    case 255: return u"ALL";
    default: return nullptr;
    }
}

void AppendTypeName(std::u16string& out, uint16_t code) {
    if (const char16_t* name = TypeName(code)) {
        out.append(name);
        return;
    }
    out.append(u"TYPE");
    AppendDecimal(out, code);
}

void AppendClassName(std::u16string& out, uint16_t code) {
    if (const char16_t* name = ClassName(code)) {
        out.append(name);
        return;
    }
    out.append(u"CLASS");
    AppendDecimal(out, code);
}

void AppendZoneTypeName(std::u16string& out, uint16_t code) {
    // Where the program's own vocabulary departs from the registry, zone files use the registry's.
    switch (code) {
    case 16: out.append(u"TXT"); return;
    case 23: out.append(u"NSAP-PTR"); return;
    case 248:
    case 0xFF01:
    case 0xFF02: out.append(u"TYPE"); AppendDecimal(out, code); return;
    default: AppendTypeName(out, code); return;
    }
}

}  // namespace vexor
