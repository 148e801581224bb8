#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "wire/wire_reader.h"

namespace vexor {

// The cells of names a reply's report has written (the name, then its Unicode form when it has
// one), by the offset where the name's labels start. A name's text depends only on the bytes from
// there, so a record whose name is a lone pointer to such an offset copies the cell instead of
// reading the name again: most records of an answer point to the same few names. For the
// records of one reply only.
class NameCells {
public:
    void Clear() {
        used_ = 0;
        next_ = 0;
    }
    // The cell for the name at `position` when it is a lone pointer to a name written before;
    // otherwise null.
    const std::u16string* Find(const WireReader& message, size_t position) const;
    // Keeps the cell of the name just read at `position`, which took `hops` pointers.
    void Keep(const WireReader& message, size_t position, unsigned hops, std::u16string_view cell);

private:
    static constexpr size_t kCells = 16;
    struct Cell {
        size_t offset = 0;
        std::u16string text;
    };
    std::array<Cell, kCells> cells_;
    size_t used_ = 0;  // cells in use
    size_t next_ = 0;  // the one replaced next once all are in use
};

}  // namespace vexor
