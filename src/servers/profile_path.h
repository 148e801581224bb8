#pragma once
#include <string>

namespace vexor {

// The profile beside the program: its path cut at the first '.' of the file name (folders'
// dots do not count), with ".ini" in its place; a name without any '.' gets ".ini" appended.
std::string ProfilePathFor(const std::string& executablePath);

// Where the profile lives: beside the program when a save could write it there (the file is
// writable or absent and its folder can take a new file), else (an installed program's folder
// belongs to root) under the same file name in $XDG_CONFIG_HOME/vexor/ or ~/.config/vexor/,
// which is created. When neither can be had, the place beside the program; saving there then
// fails. Without the program's path, the user's folder (empty when there is none).
// `environment` looks up a variable (null when unset).
std::string ResolveProfilePath(const std::string& executablePath, const char* (*environment)(const char*) = nullptr);

// The running program's own path (/proc/self/exe), or empty when it cannot be read.
std::string ExecutablePath();

}  // namespace vexor
