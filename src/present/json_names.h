#pragma once
#include <cstddef>
#include <cstdint>

#include "wire/name_decoding.h"

namespace vexor {

// The names a JSON document has written, by the offset in the message where the name's labels
// start, as where their JSON string (quotes included) lies in the document. A name's text
// depends only on the bytes from that offset, so a name that is a lone pointer to one of them
// (most owners point to the question, or to a CNAME's or an NS record's target) is a copy of
// that string: neither read nor escaped again. One slot per few offsets, as the report's
// NameCells (a name whose slot another takes is read again). The places are in the document:
// Forget them all when it is cut back.
class JsonNames {
public:
    struct Known {
        size_t at;      // the string in the document
        size_t length;
        bool aLabel;    // the name has a label that begins with "xn--"
    };

    // The string of the name at `position` when it is a lone pointer to a name written before.
    bool Find(const uint8_t* data, size_t size, size_t position, Known& known) const {
        if (position + 2 > size || data[position] < 0xC0) return false;
        const size_t target = static_cast<size_t>(data[position] & 0x3F) << 8 | data[position + 1];
        const Slot& slot = slots_[SlotOf(target)];
        if ((used_ >> SlotOf(target) & 1) == 0 || slot.offset != target) return false;
        known = Known{slot.at, slot.length, slot.aLabel};
        return true;
    }
    // Keeps the string of the name read whole at `position`, which took `hops` pointers.
    void Keep(const uint8_t* data, size_t size, size_t position, unsigned hops, const Known& known) {
        size_t offset = position;
        if (position + 2 <= size && data[position] >= 0xC0) {
            // A lone pointer's string is the string of the name it leads to.
            offset = static_cast<size_t>(data[position] & 0x3F) << 8 | data[position + 1];
        } else if (hops >= kMaxPointerHops) {
            // A name written in place is read through a pointer with one hop more: kept only
            // when that hop is still allowed.
            return;
        }
        const size_t slot = SlotOf(offset);
        used_ |= uint64_t{1} << slot;
        slots_[slot] = Slot{static_cast<uint32_t>(offset), known.at, static_cast<uint32_t>(known.length), known.aLabel};
    }
    void Forget() { used_ = 0; }

private:
    static constexpr size_t kSlots = 64;  // one bit each in used_
    static size_t SlotOf(size_t offset) { return (offset ^ offset >> 6) & (kSlots - 1); }

    struct Slot {
        uint32_t offset;  // where the name's labels start in the message
        size_t at;
        uint32_t length;
        bool aLabel;
    };
    uint64_t used_ = 0;
    Slot slots_[kSlots];
};

}  // namespace vexor
