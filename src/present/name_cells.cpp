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

const std::u16string* NameCells::Find(const WireReader& message, size_t position) const {
    size_t target = 0;
    if (message.Failed() || !LonePointer(message, position, target)) return nullptr;
    for (size_t i = 0; i < used_; ++i)
        if (cells_[i].offset == target) return &cells_[i].text;
    return nullptr;
}

void NameCells::Keep(const WireReader& message, size_t position, unsigned hops, std::u16string_view cell) {
    if (message.Failed()) return;
    size_t offset = position;
    // A lone pointer's cell is the cell of the name it leads to. A name written in place is read
    // through a pointer with one hop more: kept only when that hop is still allowed.
    if (!LonePointer(message, position, offset) && hops >= kMaxPointerHops) return;
    Cell& slot = used_ < kCells ? cells_[used_++] : cells_[next_++ % kCells];
    slot.offset = offset;
    slot.text.assign(cell);
}

}  // namespace vexor
