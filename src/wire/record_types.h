#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vexor {

// Where a type is offered in the window's type picker.
enum class PickerGroup : uint8_t { None, Common, Other, Newer };

// What the program knows of one record type. One row per type in record_types.cpp; adding a
// type is adding a row there.
struct RecordType {
    uint16_t code;
    std::u16string_view mnemonic;  // the report's Type column (the program's own vocabulary)
    std::string_view zoneName;     // the registry's spelling in zone files; empty: TYPEnnn there
    PickerGroup group;
    uint8_t commonRank;                // the order among the common types, from 1; 0 for the others
    std::u16string_view description;  // the picker's description (the common types only)
};

// Every row, in code order.
std::span<const RecordType> RecordTypes();
// The row of a code, or null when the program has none for it.
const RecordType* FindRecordType(uint16_t code);
// The picker's rows in its order: the common types by rank, then the other types of the first
// version, then the types defined since, each group in code order.
const std::vector<const RecordType*>& PickerTypes();

}  // namespace vexor
