#pragma once
#include <string>

namespace vexor {

// The profile beside the program: its path cut at the first '.' (directories included), with
// ".ini" in its place; a path without any '.' gets ".ini" appended.
std::string ProfilePathFor(const std::string& executablePath);

// Where the profile lives: beside the program when that place can be written, else (an installed
// program's folder belongs to root) under the same file name in $XDG_CONFIG_HOME/vexor/ or
// ~/.config/vexor/, which is created. `environment` looks up a variable (null when unset).
std::string ResolveProfilePath(const std::string& executablePath, const char* (*environment)(const char*) = nullptr);

// The running program's own path (/proc/self/exe), or empty when it cannot be read.
std::string ExecutablePath();

}  // namespace vexor
