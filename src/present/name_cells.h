#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/wire_reader.h"

namespace vexor {

// The cells of names a reply's report has written (the name, then its Unicode form when it has
// one), by the offset where the name's labels start. A name's text depends only on the bytes from
// there, so a record whose name is a lone pointer to such an offset copies the cell instead of
// reading the name again: most records of an answer point to the same few names. One slot per few
// offsets (a name whose slot another takes is read again); the texts share one buffer. For the
// records of one reply only; Clear keeps the storage for the next. S is the text the cells are
// written to: std::u16string, or Utf8Text (text/text_out.h).
template <typename S>
class NameCells {
public:
    using C = typename S::value_type;
    void Clear() {
        used_ = 0;
        texts_.clear();
    }
    // The cell for the name at `position` when it is a lone pointer to a name written before.
    bool Find(const WireReader& message, size_t position, std::basic_string_view<C>& cell) const {
        if (message.Failed() || !message.Has(position, 2)) return false;
        const uint8_t* const p = message.Data() + position;
        if (p[0] < 0xC0) return false;
        const size_t target = static_cast<size_t>(p[0] & 0x3F) << 8 | p[1];
        const size_t slot = Slot(target);
        if ((used_ >> slot & 1) == 0 || cells_[slot].offset != target) return false;
        cell = std::basic_string_view<C>(texts_.data() + cells_[slot].begin, cells_[slot].length);
        return true;
    }
    // Keeps the cell of the name just read at `position`, which took `hops` pointers.
    void Keep(const WireReader& message, size_t position, unsigned hops, std::basic_string_view<C> cell);

private:
    static constexpr size_t kSlots = 64;  // one bit each in used_
    // The cells' texts of one reply stay below this; past it, what was kept is dropped.
    static constexpr size_t kMostText = 32768;
    static size_t Slot(size_t offset) { return (offset ^ offset >> 6) & (kSlots - 1); }

    struct Cell {
        uint32_t offset;  // where the name's labels start
        uint32_t begin;   // its text in texts_
        uint32_t length;
    };
    uint64_t used_ = 0;
    Cell cells_[kSlots];
    std::basic_string<C> texts_;
};

// The part of AppendNameCell for a name `names` do not hold yet.
template <typename S>
size_t AppendReadNameCell(WireReader& message, size_t position, S& out, NameCells<S>* names);

// Appends the cell of the name at `position` to `out`: its text, then its Unicode form when it has
// one. Copied from `names` when they hold it, otherwise read and kept there (`names` may be null).
// Returns the bytes the name takes at `position`; a name that cannot be read fails the reader,
// and its cell shows the labels read before that.
template <typename S>
inline size_t AppendNameCell(WireReader& message, size_t position, S& out, NameCells<S>* names) {
    std::basic_string_view<typename S::value_type> known;
    if (names != nullptr && names->Find(message, position, known)) {
        out.append(known.data(), known.size());
        return 2;
    }
    return AppendReadNameCell(message, position, out, names);
}

}  // namespace vexor
