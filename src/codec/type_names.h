#pragma once
#include <cstdint>

namespace vexor {

// The mnemonic of a record type / class code (only the low 16 bits count), or null when it has none.
const char16_t* TypeName(uint32_t code);
const char16_t* ClassName(uint32_t code);

}  // namespace vexor
