#include "present/name_cells.h"

#include "wire/name_decoding.h"

namespace vexor {

namespace {

// Where a lone pointer at `position` leads, or false when the name there is not one.
bool LonePointer(const WireReader& message, size_t position, size_t& target) {
    if (!message.Has(position, 2) || message.Data()[position] < 0xC0) return false;
    target = (static_cast<size_t>(message.Data()[position] & 0x3F) << 8) | message.Data()[position + 1];
    return true;
}

}  // namespace

bool NameCells::Find(const WireReader& message, size_t position, std::u16string_view& cell) const {
    size_t target = 0;
    if (message.Failed() || !LonePointer(message, position, target)) return false;
    const size_t slot = Slot(target);
    if ((used_ >> slot & 1) == 0 || cells_[slot].offset != target) return false;
    cell = std::u16string_view(texts_.data() + cells_[slot].begin, cells_[slot].length);
    return true;
}

void NameCells::Keep(const WireReader& message, size_t position, unsigned hops, std::u16string_view cell) {
    if (message.Failed()) return;
    size_t offset = position;
    // A lone pointer's cell is the cell of the name it leads to. A name written in place is read
    // through a pointer with one hop more: kept only when that hop is still allowed.
    if (!LonePointer(message, position, offset) && hops >= kMaxPointerHops) return;
    if (texts_.size() + cell.size() > kMostText) Clear();
    if (cell.size() > kMostText) return;
    const size_t slot = Slot(offset);
    used_ |= uint64_t{1} << slot;
    cells_[slot] = Cell{static_cast<uint32_t>(offset), static_cast<uint32_t>(texts_.size()),
                        static_cast<uint32_t>(cell.size())};
    texts_.append(cell);
}

}  // namespace vexor
