#include "wire/type_names.h"

#include <string_view>

#include "text/decimal.h"
#include "text/text_tail.h"

namespace vexor {

namespace {

using namespace std::string_view_literals;

// Codes 1 to 65; an empty entry has no mnemonic.
constexpr std::u16string_view kLowTypes[] = {
    {}, u"A"sv, u"NS"sv, u"MD"sv, u"MF"sv, u"CNAME"sv, u"SOA"sv, u"MB"sv, u"MG"sv, u"MR"sv, u"NULL"sv, u"WKS"sv,
    u"PTR"sv, u"HINFO"sv, u"MINFO"sv, u"MX"sv, u"TEXT"sv, u"RP"sv, u"AFSDB"sv, u"X25"sv, u"ISDN"sv, u"RT"sv,
    u"NSAP"sv, u"NSAPPTR"sv, u"SIG"sv, u"KEY"sv, u"PX"sv, u"GPOS"sv, u"AAAA"sv, u"LOC"sv, u"NXT"sv, u"EID"sv,
    u"NIMLOC"sv, u"SRV"sv, u"ATMA"sv, u"NAPTR"sv, u"KX"sv, u"CERT"sv, u"A6"sv, u"DNAME"sv, u"SINK"sv, u"OPT"sv, {},
    u"DS"sv, u"SSHFP"sv, u"IPSECKEY"sv, u"RRSIG"sv, u"NSEC"sv, u"DNSKEY"sv, u"DHCID"sv, u"NSEC3"sv, u"NSEC3PARAM"sv,
    u"TLSA"sv, u"SMIMEA"sv, {}, {}, {}, {}, {}, u"CDS"sv, u"CDNSKEY"sv, u"OPENPGPKEY"sv, u"CSYNC"sv, u"ZONEMD"sv,
    u"SVCB"sv, u"HTTPS"sv,
};
constexpr std::u16string_view kUserTypes[] = {u"SPF"sv, u"UINFO"sv, u"UID"sv, u"GID"sv, u"UNSPEC"sv};  // 99 to 103
constexpr std::u16string_view kMetaTypes[] = {u"ADDRS"sv, u"TKEY"sv,  u"TSIG"sv,  u"IXFR"sv,
                                              u"AXFR"sv,  u"MAILB"sv, u"MAILA"sv, u"ANY"sv};  // 248 to 255

// The mnemonic with its length, empty when the code has none.
std::u16string_view TypeMnemonic(uint32_t code) {
    code &= 0xFFFF;
    if (code < sizeof(kLowTypes) / sizeof(kLowTypes[0])) return kLowTypes[code];
    if (code >= 99 && code <= 103) return kUserTypes[code - 99];
    if (code >= 248 && code <= 255) return kMetaTypes[code - 248];
    switch (code) {
    case 108: return u"EUI48"sv;
    case 109: return u"EUI64"sv;
    case 256: return u"URI"sv;
    case 257: return u"CAA"sv;
    case 0xFF01: return u"WINS"sv;
    case 0xFF02: return u"WINSR"sv;
    default: return {};
    }
}

std::u16string_view ClassMnemonic(uint32_t code) {
    switch (code & 0xFFFF) {
    case 1: return u"IN"sv;
    case 2: return u"CSNET"sv;
    case 3: return u"CHAOS"sv;
    case 4: return u"HESIOD"sv;
    case 254: return u"NONE"sv;
    case 255: return u"ALL"sv;
    default: return {};
    }
}

// The mnemonic, or the prefix and the code: at most 10 characters.
char16_t* WriteCodeName(char16_t* p, std::u16string_view mnemonic, std::u16string_view prefix, uint16_t code) {
    if (mnemonic.empty()) {
        for (char16_t c : prefix) *p++ = c;
        return WriteDecimal(p, code);
    }
    for (char16_t c : mnemonic) *p++ = c;
    return p;
}

}  // namespace

// String literals end in a zero, so a mnemonic's data is a C string.
const char16_t* TypeName(uint32_t code) {
    const std::u16string_view name = TypeMnemonic(code);
    return name.empty() ? nullptr : name.data();
}

const char16_t* ClassName(uint32_t code) {
    const std::u16string_view name = ClassMnemonic(code);
    return name.empty() ? nullptr : name.data();
}

char16_t* WriteTypeName(char16_t* p, uint16_t code) { return WriteCodeName(p, TypeMnemonic(code), u"TYPE"sv, code); }

char16_t* WriteClassName(char16_t* p, uint16_t code) {
    return WriteCodeName(p, ClassMnemonic(code), u"CLASS"sv, code);
}

void AppendTypeName(std::u16string& out, uint16_t code) {
    TextTail tail(out, kMaxCodeNameChars);
    tail.At() = WriteTypeName(tail.At(), code);
}

void AppendClassName(std::u16string& out, uint16_t code) {
    TextTail tail(out, kMaxCodeNameChars);
    tail.At() = WriteClassName(tail.At(), code);
}

char16_t* WriteZoneTypeName(char16_t* p, uint16_t code) {
    // Where the program's own vocabulary departs from the registry, zone files use the registry's.
    switch (code) {
    case 16: return WriteCodeName(p, u"TXT"sv, {}, code);
    case 23: return WriteCodeName(p, u"NSAP-PTR"sv, {}, code);
    case 248:
    case 0xFF01:
    case 0xFF02: return WriteCodeName(p, {}, u"TYPE"sv, code);
    default: return WriteTypeName(p, code);
    }
}

void AppendZoneTypeName(std::u16string& out, uint16_t code) {
    TextTail tail(out, kMaxCodeNameChars);
    tail.At() = WriteZoneTypeName(tail.At(), code);
}

}  // namespace vexor
