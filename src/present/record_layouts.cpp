#include "present/record_layouts.h"

#include <algorithm>
#include <array>

#include "present/blob_text.h"
#include "present/dnssec_values.h"
#include "present/loc_text.h"
#include "wire/name_decoding.h"
#include "present/rdata_text.h"
#include "present/svc_params.h"
#include "present/type_bitmap.h"
#include "wire/type_names.h"
#include "present/value_formatting.h"
#include "text/decimal.h"
#include "text/text_tail.h"

namespace vexor {

namespace {

using namespace std::string_view_literals;

// What one field of record data is, and how it is read and written.
enum class Field : uint8_t {
    End,
    Name,            // a domain name (compressed in the older types)
    U8,
    U16,
    U32,
    U48,
    IPv4,
    IPv6,
    String,          // one character-string, in quotes
    Strings,         // character-strings to the end
    TextToEnd,       // the rest as one quoted string (CAA value, URI target)
    Tag,             // a character-string without quotes (CAA tag)
    Base64,          // to the end
    Hex,             // to the end
    HexLength8,      // a length byte, then hex; "-" when empty (NSEC3 salt)
    Base32Length8,   // a length byte, then base32hex (NSEC3 next hashed owner)
    Base64Length16,  // a 16-bit length, shown, then base64 (TSIG MAC, TKEY key)
    NsapHex,         // "0x" and hex to the end
    TypeBitmap,      // window blocks to the end
    NxtBitmap,       // a plain bitmap to the end
    Time,            // 32-bit signature time as YYYYMMDDHHmmSS
    Type,            // a 16-bit type code as its mnemonic
    Algorithm,       // an 8-bit DNSSEC algorithm number, named in the note
    SvcParams,       // to the end
    Location,        // the whole LOC data
    Eui48,
    Eui64,
    A6Address,       // prefix length, address suffix, prefix name
    IpsecGateway,    // gateway type, algorithm, gateway, public key (to the end)
};

// What a reader is told beside the fields, at the end of the first line after ';'.
enum class Note : uint8_t {
    None,
    Algorithm,  // the algorithm's name
    Key,        // the algorithm's name and the key tag
    ZoneKey,    // the same, and whether it is a key-signing key
};

constexpr size_t kMaxFields = 9;

struct Layout {
    uint16_t type;
    std::array<Field, kMaxFields> fields;
    Note note = Note::None;
};

using F = Field;

// One row per type, in type order.
constexpr Layout kLayouts[] = {
    {17, {F::Name, F::Name}},                                                              // RP
    {18, {F::U16, F::Name}},                                                               // AFSDB
    {19, {F::String}},                                                                     // X25
    {20, {F::Strings}},                                                                    // ISDN
    {21, {F::U16, F::Name}},                                                               // RT
    {22, {F::NsapHex}},                                                                    // NSAP
    {24, {F::Type, F::Algorithm, F::U8, F::U32, F::Time, F::Time, F::U16, F::Name, F::Base64}, Note::Algorithm},  // SIG
    {25, {F::U16, F::U8, F::Algorithm, F::Base64}, Note::Key},                            // KEY
    {26, {F::U16, F::Name, F::Name}},                                                      // PX
    {27, {F::String, F::String, F::String}},                                              // GPOS
    {29, {F::Location}},                                                                   // LOC
    {30, {F::Name, F::NxtBitmap}},                                                         // NXT
    {35, {F::U16, F::U16, F::String, F::String, F::String, F::Name}},                     // NAPTR
    {36, {F::U16, F::Name}},                                                               // KX
    {37, {F::U16, F::U16, F::Algorithm, F::Base64}, Note::Algorithm},                     // CERT
    {38, {F::A6Address}},                                                                  // A6
    {39, {F::Name}},                                                                       // DNAME
    {43, {F::U16, F::Algorithm, F::U8, F::Hex}, Note::Algorithm},                         // DS
    {44, {F::U8, F::U8, F::Hex}},                                                          // SSHFP
    {45, {F::U8, F::IpsecGateway}},                                                        // IPSECKEY
    {46, {F::Type, F::Algorithm, F::U8, F::U32, F::Time, F::Time, F::U16, F::Name, F::Base64}, Note::Algorithm},  // RRSIG
    {47, {F::Name, F::TypeBitmap}},                                                        // NSEC
    {48, {F::U16, F::U8, F::Algorithm, F::Base64}, Note::ZoneKey},                        // DNSKEY
    {49, {F::Base64}},                                                                     // DHCID
    {50, {F::U8, F::U8, F::U16, F::HexLength8, F::Base32Length8, F::TypeBitmap}},          // NSEC3
    {51, {F::U8, F::U8, F::U16, F::HexLength8}},                                           // NSEC3PARAM
    {52, {F::U8, F::U8, F::U8, F::Hex}},                                                   // TLSA
    {53, {F::U8, F::U8, F::U8, F::Hex}},                                                   // SMIMEA
    {59, {F::U16, F::Algorithm, F::U8, F::Hex}, Note::Algorithm},                         // CDS
    {60, {F::U16, F::U8, F::Algorithm, F::Base64}, Note::ZoneKey},                        // CDNSKEY
    {61, {F::Base64}},                                                                     // OPENPGPKEY
    {62, {F::U32, F::U16, F::TypeBitmap}},                                                 // CSYNC
    {63, {F::U32, F::U8, F::U8, F::Hex}},                                                  // ZONEMD
    {64, {F::U16, F::Name, F::SvcParams}},                                                 // SVCB
    {65, {F::U16, F::Name, F::SvcParams}},                                                 // HTTPS
    {99, {F::Strings}},                                                                    // SPF
    {108, {F::Eui48}},                                                                     // EUI48
    {109, {F::Eui64}},                                                                     // EUI64
    {249, {F::Name, F::Time, F::Time, F::U16, F::U16, F::Base64Length16, F::Base64Length16}},  // TKEY
    {250, {F::Name, F::U48, F::U16, F::Base64Length16, F::U16, F::U16, F::Base64Length16}},  // TSIG
    {256, {F::U16, F::U16, F::TextToEnd}},                                                 // URI
    {257, {F::U8, F::Tag, F::TextToEnd}},                                                  // CAA
};

constexpr bool SortedByType() {
    for (size_t i = 1; i < std::size(kLayouts); ++i)
        if (kLayouts[i - 1].type >= kLayouts[i].type) return false;
    return true;
}
static_assert(SortedByType());

const Layout* FindLayout(uint16_t type) {
    const Layout* it = std::lower_bound(std::begin(kLayouts), std::end(kLayouts), type,
                                        [](const Layout& l, uint16_t t) { return l.type < t; });
    return it != std::end(kLayouts) && it->type == type ? it : nullptr;
}

// Reads the fields of one record. Every read is checked against the end of the record's data,
// which lies within the received bytes (checked before the walk starts).
class Walker {
public:
    Walker(const Layout& layout, const WireReader& message, size_t rdata, size_t end, std::u16string& out)
        : layout_(layout), message_(message), bytes_(message.Data()), rdata_(rdata), pos_(rdata), end_(end), out_(out),
          start_(out.size()) {}

    bool Field(F kind);
    bool AtEnd() const { return pos_ == end_; }
    // The note ends the record's first line: written before a field goes on to continuation
    // lines, or after the last field.
    void WriteNote();

private:
    size_t Left() const { return end_ - pos_; }
    bool Take(size_t n) {
        if (Left() < n) return false;
        pos_ += n;
        return true;
    }
    uint32_t Read(size_t at, size_t n) const {
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i) v = v << 8 | bytes_[at + i];
        return v;
    }
    void Blank() {
        if (out_.size() > start_) out_.push_back(u' ');
    }
    bool AfterText() const { return out_.size() > start_; }

    bool Name();
    bool Number(size_t n);
    bool CharString(bool quoted);
    bool Blob(size_t n, BlobEncoding encoding);
    bool A6();
    bool Gateway();

    const Layout& layout_;
    WireReader message_;  // a copy: a name that cannot be read fails this record only
    const uint8_t* bytes_;
    size_t rdata_;
    size_t pos_;
    size_t end_;
    std::u16string& out_;
    size_t start_;
    const char16_t* algorithm_ = nullptr;
    bool noted_ = false;
};

bool Walker::Name() {
    char16_t text[kNameChars];
    size_t chars = 0;
    const size_t used = DecodeName(message_, pos_, text, kNameChars, &chars);
    if (message_.Failed() || !Take(used)) return false;
    Blank();
    out_.append(text, chars);
    out_.push_back(u'.');
    return true;
}

bool Walker::Number(size_t n) {
    if (Left() < n) return false;
    Blank();
    if (n == 6) {
        AppendDecimal64(out_, static_cast<uint64_t>(Read(pos_, 2)) << 32 | Read(pos_ + 2, 4));
    } else {
        AppendDecimal(out_, Read(pos_, n));
    }
    pos_ += n;
    return true;
}

bool Walker::CharString(bool quoted) {
    if (Left() < 1 || Left() - 1 < bytes_[pos_]) return false;
    const size_t n = bytes_[pos_];
    Blank();
    if (quoted) AppendQuotedText(out_, bytes_ + pos_ + 1, n);
    else AppendBareText(out_, bytes_ + pos_ + 1, n);
    pos_ += 1 + n;
    return true;
}

bool Walker::Blob(size_t n, BlobEncoding encoding) {
    if (Left() < n) return false;
    if (BlobWraps(n, encoding)) WriteNote();
    AppendWrappedBlob(out_, bytes_ + pos_, n, encoding, AfterText());
    pos_ += n;
    return true;
}

// RFC 2874: the prefix length, the address bits after the prefix, the prefix's name.
bool Walker::A6() {
    if (Left() < 1 || bytes_[pos_] > 128) return false;
    const unsigned prefix = bytes_[pos_];
    const size_t suffix = (128 - prefix + 7) / 8;
    if (Left() - 1 < suffix) return false;
    uint8_t address[16] = {};
    std::copy(bytes_ + pos_ + 1, bytes_ + pos_ + 1 + suffix, address + 16 - suffix);
    Blank();
    AppendDecimal(out_, prefix);
    out_.push_back(u' ');
    AppendIPv6(out_, address);
    pos_ += 1 + suffix;
    return prefix == 0 || Name();
}

// RFC 4025: gateway type, algorithm, the gateway in the form its type gives, the key.
bool Walker::Gateway() {
    if (Left() < 2) return false;
    const uint8_t type = bytes_[pos_];
    if (!Number(1) || !Number(1)) return false;
    switch (type) {
    case 0:
        Blank();
        out_.push_back(u'.');
        break;
    case 1:
        if (Left() < 4) return false;
        Blank();
        AppendIPv4(out_, bytes_ + pos_);
        pos_ += 4;
        break;
    case 2:
        if (Left() < 16) return false;
        Blank();
        AppendIPv6(out_, bytes_ + pos_);
        pos_ += 16;
        break;
    case 3:
        if (!Name()) return false;
        break;
    default: return false;
    }
    return Blob(Left(), BlobEncoding::Base64);
}

bool Walker::Field(F kind) {
    switch (kind) {
    case F::End: return true;
    case F::Name: return Name();
    case F::U8: return Number(1);
    case F::U16: return Number(2);
    case F::U32: return Number(4);
    case F::U48: return Number(6);
    case F::IPv4:
        if (Left() < 4) return false;
        Blank();
        AppendIPv4(out_, bytes_ + pos_);
        pos_ += 4;
        return true;
    case F::IPv6:
        if (Left() < 16) return false;
        Blank();
        AppendIPv6(out_, bytes_ + pos_);
        pos_ += 16;
        return true;
    case F::String: return CharString(true);
    case F::Strings:
        if (Left() == 0) return false;
        while (Left() > 0)
            if (!CharString(true)) return false;
        return true;
    case F::TextToEnd:
        Blank();
        AppendQuotedText(out_, bytes_ + pos_, Left());
        pos_ = end_;
        return true;
    case F::Tag: return CharString(false);
    case F::Base64: return Blob(Left(), BlobEncoding::Base64);
    case F::Hex: return Blob(Left(), BlobEncoding::Hex);
    case F::HexLength8:
        if (Left() < 1) return false;
        if (bytes_[pos_] == 0) {
            ++pos_;
            Blank();
            out_.push_back(u'-');
            return true;
        }
        return Take(1) && Blob(bytes_[pos_ - 1], BlobEncoding::Hex);
    case F::Base32Length8: return Left() >= 1 && Take(1) && Blob(bytes_[pos_ - 1], BlobEncoding::Base32Hex);
    case F::Base64Length16: {
        if (Left() < 2) return false;
        const size_t n = Read(pos_, 2);
        return Number(2) && Blob(n, BlobEncoding::Base64);
    }
    case F::NsapHex:
        if (Left() == 0) return false;
        Blank();
        out_.append(u"0x");
        AppendEncoded(out_, bytes_ + pos_, Left(), BlobEncoding::Hex);
        pos_ = end_;
        return true;
    case F::TypeBitmap:
    case F::NxtBitmap: {
        const bool ok = kind == F::TypeBitmap ? AppendTypeBitmap(out_, bytes_ + pos_, Left())
                                              : AppendNxtBitmap(out_, bytes_ + pos_, Left());
        if (ok) pos_ = end_;
        return ok;
    }
    case F::Time:
        if (Left() < 4) return false;
        Blank();
        AppendSignatureTime(out_, Read(pos_, 4));
        pos_ += 4;
        return true;
    case F::Type:
        if (Left() < 2) return false;
        Blank();
        AppendZoneTypeName(out_, static_cast<uint16_t>(Read(pos_, 2)));
        pos_ += 2;
        return true;
    case F::Algorithm:
        if (Left() < 1) return false;
        algorithm_ = DnssecAlgorithmName(bytes_[pos_]);
        return Number(1);
    case F::SvcParams:
        if (!AppendSvcParams(out_, bytes_ + pos_, Left())) return false;
        pos_ = end_;
        return true;
    case F::Location:
        Blank();
        if (!AppendLocation(out_, bytes_ + pos_, Left())) return false;
        pos_ = end_;
        return true;
    case F::Eui48:
    case F::Eui64: {
        const size_t n = kind == F::Eui48 ? 6 : 8;
        if (Left() != n) return false;
        static constexpr char16_t kHex[] = u"0123456789abcdef";
        Blank();
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) out_.push_back(u'-');
            out_.push_back(kHex[bytes_[pos_ + i] >> 4]);
            out_.push_back(kHex[bytes_[pos_ + i] & 15]);
        }
        pos_ += n;
        return true;
    }
    case F::A6Address: return A6();
    case F::IpsecGateway: return Gateway();
    }
    return false;
}

void Walker::WriteNote() {
    if (noted_ || layout_.note == Note::None) return;
    noted_ = true;
    const uint8_t* rdata = bytes_ + rdata_;
    const size_t length = end_ - rdata_;
    // " ; KSK, " + an algorithm's name + ", key tag 65535": well within the room.
    TextTail note(out_, 64);
    char16_t*& p = note.At();
    char16_t* const start = p;
    note.Put(u" ;");
    std::u16string_view separator = u" "sv;
    if (layout_.note == Note::ZoneKey && length >= 2 && (rdata[0] & 0x01) != 0) {  // the zone key flag
        note.Put(separator);
        note.Put((rdata[1] & 0x01) != 0 ? u"KSK"sv : u"ZSK"sv);  // secure entry point
        separator = u", "sv;
    }
    if (algorithm_ != nullptr) {
        note.Put(separator);
        note.Put(std::u16string_view(algorithm_));
        separator = u", "sv;
    }
    if (layout_.note != Note::Algorithm) {
        note.Put(separator);
        note.Put(u"key tag ");
        note.Decimal(KeyTag(rdata, length));
    }
    if (p == start + 2) p = start;  // nothing to say
}

}  // namespace

bool HasRecordLayout(uint16_t type) { return FindLayout(type) != nullptr; }

bool AppendRecordLayout(uint16_t type, const WireReader& message, size_t rdata, uint16_t rdLength,
                        std::u16string& out) {
    const Layout* layout = FindLayout(type);
    if (layout == nullptr || !message.Has(rdata, rdLength)) return false;
    const size_t start = out.size();
    Walker walker(*layout, message, rdata, rdata + rdLength, out);
    bool ok = true;
    for (F kind : layout->fields) {
        if (kind == F::End) break;
        if (!walker.Field(kind)) {
            ok = false;
            break;
        }
    }
    if (!ok || !walker.AtEnd()) {
        out.resize(start);
        return false;
    }
    walker.WriteNote();
    return true;
}

}  // namespace vexor
