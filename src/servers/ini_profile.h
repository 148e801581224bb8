#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "servers/ini_text.h"

namespace vexor {

// An INI file on disk. Sections and keys match without regard to case. A write rewrites one
// section and keeps every other byte of the file; it never writes a file it could not read
// whole, and a write that cannot be completed leaves the file as it was.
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
    ProfileKeys ReadSection(std::u16string_view section) const;

    // Sets all these keys of the section with one write of the file; other keys of the section
    // stay. False when the file could not be read whole or not be written.
    // Lines of the section's other keys that `drop` names are taken out in the same write.
    bool WriteSection(std::u16string_view section, const ProfileKeys& values, const ProfileKeyTest& drop = {});
    bool WriteProfileString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    bool WriteProfileInt(std::u16string_view section, std::u16string_view key, int value);

    // Whether a write could succeed now (see ProfileWritable).
    bool Writable() const;

private:
    std::string path_;
};

// The leading integer of a profile value, as GetProfileInt reads it.
int ParseProfileInt(std::u16string_view value);

}  // namespace vexor
