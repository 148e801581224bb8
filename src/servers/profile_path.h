#pragma once
#include <string>

namespace vexor {

// The profile beside the program: its path cut at the first '.' (directories included), with
// ".ini" in its place; a path without any '.' gets ".ini" appended.
std::string ProfilePathFor(const std::string& executablePath);

// The running program's own path (/proc/self/exe), or empty when it cannot be read.
std::string ExecutablePath();

}  // namespace vexor
