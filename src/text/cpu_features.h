#pragma once

namespace vexor {

// Whether the processor has AVX2. The few loops that take 32 bytes a step (base64, the JSON
// form's hex and escape scan) are compiled for it alone and chosen at run time: the program is
// built for any x86-64.
inline bool HasAvx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace vexor
