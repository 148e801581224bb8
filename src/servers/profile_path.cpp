#include "servers/profile_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "servers/profile_file.h"

namespace vexor {

std::string ProfilePathFor(const std::string& executablePath) {
    const size_t slash = executablePath.rfind('/');
    const size_t dot = executablePath.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos) return executablePath + ".ini";
    return executablePath.substr(0, dot) + ".ini";
}

namespace {

bool MakeDirectories(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string ResolveProfilePath(const std::string& executablePath, const char* (*environment)(const char*)) {
    // Without the program's own path, only the user's folder is left.
    const bool known = !executablePath.empty();
    const std::string beside = known ? ProfilePathFor(executablePath) : std::string();
    if (known && ProfileWritable(beside)) return beside;
    auto env = [environment](const char* name) -> const char* {
        return environment ? environment(name) : std::getenv(name);
    };
    std::string dir;
    const char* xdg = env("XDG_CONFIG_HOME");
    const char* home = env("HOME");
    if (xdg && xdg[0] == '/') dir = std::string(xdg) + "/vexor";
    else if (home && home[0] == '/') dir = std::string(home) + "/.config/vexor";
    else return beside;
    if (!MakeDirectories(dir)) return beside;
    const size_t slash = beside.rfind('/');
    const std::string name = !known ? std::string("vexor.ini") : beside.substr(slash + 1);
    const std::string fallback = dir + "/" + name;
    return ProfileWritable(fallback) || !known ? fallback : beside;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace vexor
