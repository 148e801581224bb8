#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

// An INI file read and written one key at a time. Sections and keys match without regard to
// case; lines it does not own are kept as they stand. A write that cannot be completed leaves
// the file as it was.
class IniProfile {
public:
    explicit IniProfile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // The leading decimal number of the value (an optional sign, then digits), or `def` when
    // the key is missing; a value that does not start with a number reads as 0.
    int GetProfileInt(std::u16string_view section, std::u16string_view key, int def) const;
    std::u16string GetProfileString(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view def) const;
    // Every key of a section with its value, in file order (the first of duplicate keys wins).
    std::vector<std::pair<std::u16string, std::u16string>> ReadSection(std::u16string_view section) const;

    bool WriteProfileString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    bool WriteProfileInt(std::u16string_view section, std::u16string_view key, int value);

private:
    std::string path_;
};

// Section and key names match without regard to case.
bool ProfileNamesMatch(std::u16string_view a, std::u16string_view b);

// The leading integer of a profile value, as GetProfileInt reads it.
int ParseProfileInt(std::u16string_view value);

}  // namespace vexor
