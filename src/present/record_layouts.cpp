#include "present/record_layouts.h"

#include <algorithm>

#include "present/blob_text.h"
#include "present/dnssec_values.h"
#include "present/loc_text.h"
#include "wire/name_decoding.h"
#include "present/rdata_text.h"
#include "present/svc_params.h"
#include "present/type_bitmap.h"
#include "wire/record_fields.h"
#include "wire/type_names.h"
#include "present/value_formatting.h"
#include "text/decimal.h"
#include "text/text_tail.h"

namespace vexor {

namespace {

using namespace std::string_view_literals;
using F = FieldKind;

// Writes the fields of one record as the walk over its layout finds them. The walk has checked
// each field's extent against the end of the record's data, which lies within the received
// bytes (checked before the walk starts).
template <typename S>
class LayoutText {
public:
    using C = typename S::value_type;
    LayoutText(const RecordType& type, const WireReader& message, size_t rdata, size_t end, S& out,
               bool oneLine = false)
        : type_(type), message_(message), bytes_(message.Data()), rdata_(rdata), end_(end), out_(out),
          start_(out.size()), oneLine_(oneLine) {}

    // One field of kind K (the kind of its bytes, see FieldExtent), after a blank where the line
    // has text; false when its bytes are not of its form (a bitmap, the parameters, a location).
    template <FieldKind K>
    bool Field(const FieldExtent& field) {
        const uint8_t* p = bytes_ + rdata_ + field.offset;
        const size_t n = field.length;
        if constexpr (K == F::Name) {
            return Name(field);
        } else if constexpr (K == F::U8 || K == F::U16 || K == F::U32 || K == F::U48 || K == F::A6Prefix ||
                             K == F::GatewayType || K == F::Algorithm) {
            if constexpr (K == F::Algorithm) algorithm_ = DnssecAlgorithmName(p[0]);
            Number<K == F::U16 ? 2 : K == F::U32 ? 4 : K == F::U48 ? 6 : 1>(p);
        } else if constexpr (K == F::IPv4) {
            Blank();
            AppendIPv4(out_, p);
        } else if constexpr (K == F::IPv6) {
            Blank();
            AppendIPv6(out_, p);
        } else if constexpr (K == F::A6Suffix) {  // RFC 2874: the address bits after the prefix
            uint8_t address[16] = {};
            std::copy(p, p + n, address + 16 - n);
            Blank();
            AppendIPv6(out_, address);
        } else if constexpr (K == F::Gateway) {  // no gateway
            Blank();
            out_.push_back('.');
        } else if constexpr (K == F::String) {
            Blank();
            AppendQuotedText(out_, p + 1, n - 1);
        } else if constexpr (K == F::Tag) {
            Blank();
            AppendBareText(out_, p + 1, n - 1);
        } else if constexpr (K == F::Strings) {
            for (size_t at = 0; at < n; at += 1 + size_t{p[at]}) {
                Blank();
                AppendQuotedText(out_, p + at + 1, p[at]);
            }
        } else if constexpr (K == F::TextToEnd) {
            Blank();
            AppendQuotedText(out_, p, n);
        } else if constexpr (K == F::Base64) {
            Blob(p, n, BlobEncoding::Base64);
        } else if constexpr (K == F::Hex) {
            Blob(p, n, BlobEncoding::Hex);
        } else if constexpr (K == F::HexLength8) {
            if (n == 1) {  // no salt
                Blank();
                out_.push_back('-');
            } else {
                Blob(p + 1, n - 1, BlobEncoding::Hex);
            }
        } else if constexpr (K == F::Base32Length8) {
            Blob(p + 1, n - 1, BlobEncoding::Base32Hex);
        } else if constexpr (K == F::Base64Length16) {
            Number<2>(p);
            Blob(p + 2, n - 2, BlobEncoding::Base64);
        } else if constexpr (K == F::NsapHex) {
            Blank();
            Put(out_, "0x"_text);
            AppendEncoded(out_, p, n, BlobEncoding::Hex);
        } else if constexpr (K == F::TypeBitmap) {
            return AppendTypeBitmap(out_, p, n);
        } else if constexpr (K == F::NxtBitmap) {
            return AppendNxtBitmap(out_, p, n);
        } else if constexpr (K == F::Time) {
            Blank();
            AppendSignatureTime(out_, Read(p, 4));
        } else if constexpr (K == F::Type) {
            Blank();
            AppendZoneTypeName(out_, static_cast<uint16_t>(Read(p, 2)));
        } else if constexpr (K == F::SvcParams) {
            return AppendSvcParams(out_, p, n);
        } else if constexpr (K == F::Location) {
            Blank();
            return AppendLocation(out_, p, n);
        } else if constexpr (K == F::Eui48 || K == F::Eui64) {
            static constexpr char kHex[] = "0123456789abcdef";
            Blank();
            for (size_t i = 0; i < n; ++i) {
                if (i > 0) out_.push_back('-');
                out_.push_back(kHex[p[i] >> 4]);
                out_.push_back(kHex[p[i] & 15]);
            }
        } else {
            static_assert(K != K, "a kind the walk hands over has its text");
        }
        return true;
    }
    // The note ends the record's first line: written before a field goes on to continuation
    // lines, or after the last field.
    void WriteNote();

private:
    static uint32_t Read(const uint8_t* p, size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
        return v;
    }
    void Blank() {
        if (out_.size() > start_) out_.push_back(' ');
    }
    bool AfterText() const { return out_.size() > start_; }

    bool Name(const FieldExtent& field);
    template <size_t N>
    void Number(const uint8_t* p) {
        Blank();
        if constexpr (N == 6) {
            AppendDecimal64(out_, static_cast<uint64_t>(Read(p, 2)) << 32 | Read(p + 2, 4));
        } else {
            AppendDecimal(out_, Read(p, N));
        }
    }
    void Blob(const uint8_t* p, size_t n, BlobEncoding encoding);

    const RecordType& type_;
    WireReader message_;  // a copy: a name that cannot be read fails this record only
    const uint8_t* bytes_;
    size_t rdata_;
    size_t end_;
    S& out_;
    size_t start_;
    bool oneLine_;  // the zone-file line: no continuation lines, no note
    const char16_t* algorithm_ = nullptr;
    bool noted_ = false;
};

template <typename S>
bool LayoutText<S>::Name(const FieldExtent& field) {
    C text[kNameChars];
    size_t chars = 0;
    const size_t used = DecodeName(message_, rdata_ + field.offset, text, kNameChars, &chars);
    if (message_.Failed() || used != field.length) return false;
    Blank();
    out_.append(text, chars);
    out_.push_back('.');
    return true;
}

template <typename S>
void LayoutText<S>::Blob(const uint8_t* p, size_t n, BlobEncoding encoding) {
    if (oneLine_) {
        Blank();
        AppendEncoded(out_, p, n, encoding);
        return;
    }
    if (BlobWraps(n, encoding)) WriteNote();
    AppendWrappedBlob(out_, p, n, encoding, AfterText());
}

template <typename S>
void LayoutText<S>::WriteNote() {
    if (oneLine_ || noted_ || type_.note == RecordNote::None) return;
    noted_ = true;
    const uint8_t* rdata = bytes_ + rdata_;
    const size_t length = end_ - rdata_;
    // " ; KSK, " + an algorithm's name + ", key tag 65535": well within the room.
    TextTail note(out_, 64);
    C*& p = note.At();
    C* const start = p;
    note.Put(" ;"_text);
    std::basic_string_view<C> separator = " "_text.View<C>();
    if (type_.note == RecordNote::ZoneKey && length >= 2 && (rdata[0] & 0x01) != 0) {  // the zone key flag
        note.Put(separator);
        note.Put((rdata[1] & 0x01) != 0 ? "KSK"_text.View<C>() : "ZSK"_text.View<C>());  // secure entry point
        separator = ", "_text.View<C>();
    }
    if (algorithm_ != nullptr) {
        note.Put(separator);
        note.PutAscii(std::u16string_view(algorithm_));
        separator = ", "_text.View<C>();
    }
    if (type_.note != RecordNote::Algorithm) {
        note.Put(separator);
        note.Put("key tag "_text);
        note.Decimal(KeyTag(rdata, length));
    }
    if (p == start + 2) p = start;  // nothing to say
}

}  // namespace

template <typename S>
bool AppendRecordLayout(uint16_t type, const WireReader& message, size_t rdata, uint16_t rdLength, S& out) {
    const RecordType* row = FindRecordType(type);
    if (row == nullptr || !row->ShownByLayout() || !message.Has(rdata, rdLength)) return false;
    const auto start = GetMark(out);
    LayoutText text(*row, message, rdata, rdata + rdLength, out);
    if (!WalkRecordFields(row->fields, message.Data() + rdata, rdLength, text)) {
        Restore(out, start);
        return false;
    }
    text.WriteNote();
    return true;
}

template <typename S>
bool AppendZoneRecordData(uint16_t type, const WireReader& message, size_t rdata, uint16_t rdLength, S& out,
                          bool* generic) {
    const RecordType* row = FindRecordType(type);
    const auto start = GetMark(out);
    // A well-known services record's zone form names its protocol and services: the generic form
    // says the same bytes. So does it for the raw bytes of NULL, which have no other, and for
    // types that zone parsers no longer (GPOS, A6) or never (TKEY, TSIG) take in their own form.
    const bool layout = row != nullptr && row->HasLayout() && row->chain != ChainEntry::WellKnownServices &&
                        row->chain != ChainEntry::RawBytes && type != 27 && type != 38 && type != 249 && type != 250;
    if (!message.Has(rdata, rdLength)) return false;
    if (generic != nullptr) *generic = false;
    if (layout) {
        LayoutText text(*row, message, rdata, rdata + rdLength, out, true);
        if (WalkRecordFields(row->fields, message.Data() + rdata, rdLength, text)) return true;
        Restore(out, start);
    }
    if (generic != nullptr) *generic = true;
    // RFC 3597's generic form, which any zone parser reads for any type.
    Put(out, "\\# "_text);
    AppendDecimal(out, rdLength);
    if (rdLength > 0) {
        out.push_back(' ');
        AppendEncoded(out, message.Data() + rdata, rdLength, BlobEncoding::Hex);
    }
    return true;
}

template bool AppendRecordLayout(uint16_t, const WireReader&, size_t, uint16_t, std::u16string&);
template bool AppendRecordLayout(uint16_t, const WireReader&, size_t, uint16_t, Utf8Text&);
template bool AppendZoneRecordData(uint16_t, const WireReader&, size_t, uint16_t, std::u16string&, bool*);
template bool AppendZoneRecordData(uint16_t, const WireReader&, size_t, uint16_t, Utf8Text&, bool*);

}  // namespace vexor
