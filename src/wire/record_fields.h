#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/record_types.h"

namespace vexor {

// One field of a record's data, as the walk over its layout found it.
struct FieldExtent {
    // The kind of the bytes. A gateway comes as IPv4, IPv6 or Name, or as Gateway with no bytes
    // when there is none; an A6 prefix name as Name. So every name is a Name.
    FieldKind kind;
    bool compressed;  // a name whose labels end in a compression pointer
    uint16_t offset;  // from the start of the record's data
    // Its bytes in the record's data; a name's run to its root's zero or its pointer, inclusive.
    uint16_t length;
};

// Steps through a record's data field by field. Every read is checked against the data's end:
// nothing beyond it is ever read (a name's pointer is reported, not followed).
class FieldCursor {
public:
    FieldCursor(const uint8_t* data, size_t length) : data_(data), end_(length) {}

    // Reads a field of `kind` at the cursor, moves past it and hands its extent to
    // visitor.Field<K>(extent), K being the kind of its bytes (FieldExtent::kind). False when it
    // does not fit, its value is out of range (a character-string longer than what is left,
    // strings that do not end where the data does, an A6 prefix over 128, a gateway type over 3,
    // a name over 255 bytes) or the visitor returns false. A field that is absent by an earlier
    // one's value (the prefix name of an A6 record whose prefix length is 0) is not visited.
    template <class Visitor>
    bool Next(FieldKind kind, Visitor& visitor);
    bool AtEnd() const { return pos_ == end_; }

private:
    size_t Left() const { return end_ - pos_; }
    template <FieldKind K, class Visitor>
    bool Take(size_t n, Visitor& visitor) {
        if (Left() < n) return false;
        const FieldExtent field{K, false, static_cast<uint16_t>(pos_), static_cast<uint16_t>(n)};
        pos_ += n;
        return visitor.template Field<K>(field);
    }
    // A character-string or a blob after a length of `bytes` bytes.
    template <FieldKind K, class Visitor>
    bool TakeCounted(size_t bytes, Visitor& visitor) {
        if (Left() < bytes) return false;
        size_t n = data_[pos_];
        if (bytes == 2) n = n << 8 | data_[pos_ + 1];
        return Take<K>(bytes + n, visitor);
    }
    template <class Visitor>
    bool TakeName(Visitor& visitor);
    template <class Visitor>
    bool TakeStrings(Visitor& visitor);

    const uint8_t* data_;
    size_t end_;
    size_t pos_ = 0;
    uint8_t a6Prefix_ = 0;
    uint8_t gatewayType_ = 0;
};

// Hands each field of `layout` present in the record's data (`length` bytes at `data`, at most
// 65,535: an RDLENGTH) to visitor.Field<K>(const FieldExtent&), in order, and returns true when
// every field fits, the last ends where the data does, and every visit returned true.
template <class Visitor>
bool WalkRecordFields(const FieldLayout& layout, const uint8_t* data, size_t length, Visitor& visitor) {
    FieldCursor cursor(data, length);
    for (FieldKind kind : layout) {
        if (kind == FieldKind::End) break;
        if (!cursor.Next(kind, visitor)) return false;
    }
    return cursor.AtEnd();
}

// A record's data split into its fields.
struct RecordFields {
    std::array<FieldExtent, kMaxRecordFields> fields{};
    size_t count = 0;
    std::span<const FieldExtent> View() const { return std::span<const FieldExtent>(fields.data(), count); }
};

// Splits the record data `data` of a record of `type` into its fields. False when the type has
// no layout or the data does not split as its layout gives, to the last byte.
bool SplitRecordData(const RecordType& type, std::span<const uint8_t> data, RecordFields& out);

// ---- the walk, inline: the report's text is written per kind with no second dispatch

template <class Visitor>
bool FieldCursor::TakeName(Visitor& visitor) {
    // As the name reader reads a name in place: a zero ends it, a byte from 0xC0 begins a
    // two-byte pointer that ends it, a byte from 64 to 191 (no label type in use) is passed over.
    size_t at = pos_;
    size_t wire = 1;  // the root's zero byte
    bool pointer = false;
    while (true) {
        if (at >= end_) return false;
        const uint8_t b = data_[at];
        if (b == 0) {
            ++at;
            break;
        }
        if (b >= 0xC0) {
            if (end_ - at < 2) return false;
            at += 2;
            pointer = true;
            break;
        }
        if (b >= 64) {
            ++at;
            continue;
        }
        wire += 1 + b;
        if (wire > 255 || end_ - at - 1 < b) return false;
        at += 1 + b;
    }
    const FieldExtent field{FieldKind::Name, pointer, static_cast<uint16_t>(pos_), static_cast<uint16_t>(at - pos_)};
    pos_ = at;
    return visitor.template Field<FieldKind::Name>(field);
}

template <class Visitor>
bool FieldCursor::TakeStrings(Visitor& visitor) {
    if (Left() == 0) return false;
    size_t at = pos_;
    while (at < end_) {
        const size_t next = at + 1 + data_[at];
        if (next > end_) return false;
        at = next;
    }
    return Take<FieldKind::Strings>(Left(), visitor);
}

template <class Visitor>
bool FieldCursor::Next(FieldKind kind, Visitor& v) {
    using F = FieldKind;
    switch (kind) {
    case F::End: return false;
    case F::Name: return TakeName(v);
    case F::U8: return Take<F::U8>(1, v);
    case F::Algorithm: return Take<F::Algorithm>(1, v);
    case F::U16: return Take<F::U16>(2, v);
    case F::Type: return Take<F::Type>(2, v);
    case F::U32: return Take<F::U32>(4, v);
    case F::Time: return Take<F::Time>(4, v);
    case F::U48: return Take<F::U48>(6, v);
    case F::Eui48: return Take<F::Eui48>(6, v);
    case F::Eui64: return Take<F::Eui64>(8, v);
    case F::IPv4: return Take<F::IPv4>(4, v);
    case F::IPv6: return Take<F::IPv6>(16, v);
    case F::String: return TakeCounted<F::String>(1, v);
    case F::Tag: return TakeCounted<F::Tag>(1, v);
    case F::HexLength8: return TakeCounted<F::HexLength8>(1, v);
    case F::Base32Length8: return TakeCounted<F::Base32Length8>(1, v);
    case F::Base64Length16: return TakeCounted<F::Base64Length16>(2, v);
    case F::Strings: return TakeStrings(v);
    case F::NsapHex: return Left() >= 1 && Take<F::NsapHex>(Left(), v);
    case F::TextToEnd: return Take<F::TextToEnd>(Left(), v);
    case F::Base64: return Take<F::Base64>(Left(), v);
    case F::Hex: return Take<F::Hex>(Left(), v);
    case F::TypeBitmap: return Take<F::TypeBitmap>(Left(), v);
    case F::NxtBitmap: return Take<F::NxtBitmap>(Left(), v);
    case F::SvcParams: return Take<F::SvcParams>(Left(), v);
    case F::Location: return Take<F::Location>(Left(), v);
    case F::A6Prefix:
        if (Left() < 1 || data_[pos_] > 128) return false;
        a6Prefix_ = data_[pos_];
        return Take<F::A6Prefix>(1, v);
    case F::A6Suffix: return Take<F::A6Suffix>((128 - a6Prefix_ + 7) / 8, v);
    case F::A6PrefixName: return a6Prefix_ == 0 || TakeName(v);
    case F::GatewayType:
        if (Left() < 1 || data_[pos_] > 3) return false;
        gatewayType_ = data_[pos_];
        return Take<F::GatewayType>(1, v);
    case F::Gateway:
        switch (gatewayType_) {
        case 0: return Take<F::Gateway>(0, v);
        case 1: return Take<F::IPv4>(4, v);
        case 2: return Take<F::IPv6>(16, v);
        default: return TakeName(v);
        }
    }
    return false;
}

}  // namespace vexor
