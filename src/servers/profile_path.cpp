#include "servers/profile_path.h"

#include <unistd.h>

#include <climits>

namespace vexor {

std::string ProfilePathFor(const std::string& executablePath) {
    const size_t dot = executablePath.find('.');
    if (dot == std::string::npos) return executablePath + ".ini";
    return executablePath.substr(0, dot) + ".ini";
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace vexor
