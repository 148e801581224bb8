#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "servers/ini_profile.h"

namespace vexor {

// The window's choices, kept from one run to the next.
struct WindowSettings {
    std::vector<uint16_t> tickedTypes;  // in picker order
    bool recursion = true;
    bool onePerType = true;
    bool tcpRetry = true;
    bool edns = false;
    bool clearOutput = false;
    bool compare = false;  // "Ask every ticked server"
    int repeat = 1;        // 1 to 100
    int timeoutSeconds = 2;
    // The servers the user unticked, as the list writes them. Kept this way round so that a
    // server that comes later (a new system server) starts ticked, as every server does.
    std::vector<std::string> untickedServers;
    std::vector<std::u16string> names;  // the names asked, the most recent first
    bool trace = false;                 // "Trace from the root"
    std::u16string rootHints;           // the root hints file typed for a trace; empty: the default
    bool validate = false;              // "Validate DNSSEC"
    std::u16string trustAnchor;         // the trust anchor file typed; empty: the default
};

// The program's own section of the profile; the others keep every byte.
inline constexpr std::u16string_view kSettingsSection = u"SETTINGS";
inline constexpr size_t kRememberedNames = 20;

// The settings the profile keeps, or nothing when it keeps none (a first start). Values that
// cannot be read keep their defaults.
std::optional<WindowSettings> ReadWindowSettings(const IniProfile& profile);
// One write of the section. False when the profile could not be written; it is then as it was.
bool WriteWindowSettings(IniProfile& profile, const WindowSettings& settings);

// Puts a name asked at the front of the names, once (the same name in another ASCII case is the
// same name), keeping at most kRememberedNames.
void RememberName(std::vector<std::u16string>& names, std::u16string_view name);

}  // namespace vexor
