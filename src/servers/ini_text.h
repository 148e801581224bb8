#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexor {

// Keys of one section with their values, in file order.
using ProfileKeys = std::vector<std::pair<std::u16string, std::u16string>>;

// Section and key names match without regard to case.
bool ProfileNamesMatch(std::u16string_view a, std::u16string_view b);

// Every key of `section` in the bytes of an INI file, in file order; the first of duplicate keys
// wins, also across repeated headers of the same section.
ProfileKeys ReadIniSection(std::string_view file, std::u16string_view section);

// The bytes of an INI file with the keys of `values` set in `section`: a key's first line is
// replaced (keeping its line end), a new key goes after the section's last key line, a missing
// section is appended. Lines of the section's other keys that `drop` names are taken out. Every
// other byte of the file stays as it was. False when a name or a value cannot be written as one
// line (a line break, or a key that would not read back).
using ProfileKeyTest = std::function<bool(std::u16string_view key)>;
bool RewriteIniSection(std::string_view file, std::u16string_view section, const ProfileKeys& values,
                       std::string& out, const ProfileKeyTest& drop = {});

}  // namespace vexor
