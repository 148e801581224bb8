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
// records of one reply only; Clear keeps the storage for the next.
class NameCells {
public:
    void Clear() {
        used_ = 0;
        texts_.clear();
    }
    // The cell for the name at `position` when it is a lone pointer to a name written before.
    bool Find(const WireReader& message, size_t position, std::u16string_view& cell) const;
    // Keeps the cell of the name just read at `position`, which took `hops` pointers.
    void Keep(const WireReader& message, size_t position, unsigned hops, std::u16string_view cell);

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
    std::u16string texts_;
};

}  // namespace vexor
