#include "present/name_cells.h"

#include "text/utf8_text.h"
#include "wire/idna_name.h"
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

template <typename S>
void NameCells<S>::Keep(const WireReader& message, size_t position, unsigned hops, std::basic_string_view<C> cell) {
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

// The cell of a name not kept yet: read, written and kept.
template <typename S>
size_t AppendReadNameCell(WireReader& message, size_t position, S& out, NameCells<S>* names) {
    using C = typename S::value_type;
    C name[kNameChars];
    size_t chars = 0;
    bool aLabel = false;
    unsigned hops = 0;
    const size_t n = DecodeName(message, position, name, kNameChars, &chars, &aLabel, &hops);
    const size_t cellStart = out.size();
    out.append(name, chars);
    if (aLabel) AppendUnicodeForm(out, std::basic_string_view<C>(name, chars));
    if (names != nullptr)
        names->Keep(message, position, hops, std::basic_string_view<C>(out.data() + cellStart, out.size() - cellStart));
    return n;
}

template class NameCells<std::u16string>;
template class NameCells<Utf8Text>;
template size_t AppendReadNameCell(WireReader&, size_t, std::u16string&, NameCells<std::u16string>*);
template size_t AppendReadNameCell(WireReader&, size_t, Utf8Text&, NameCells<Utf8Text>*);

}  // namespace vexor
