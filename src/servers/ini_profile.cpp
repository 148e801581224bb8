#include "servers/ini_profile.h"

#include <climits>
#include <new>

#include "text/text_encoding.h"
#include "servers/profile_file.h"

namespace vexor {

int ParseProfileInt(std::u16string_view value) {
    size_t p = 0;
    bool negative = false;
    if (p < value.size() && (value[p] == u'-' || value[p] == u'+')) {
        negative = value[p] == u'-';
        ++p;
    }
    long long n = 0;
    while (p < value.size() && value[p] >= u'0' && value[p] <= u'9') {
        n = n * 10 + (value[p] - u'0');
        if (n > INT_MAX) n = static_cast<long long>(INT_MAX) + 1;  // saturate, never overflow
        ++p;
    }
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

ProfileKeys IniProfile::ReadSection(std::u16string_view section) const {
    try {
        std::string data;
        if (ReadWholeFile(path_, data) != FileRead::Whole) return {};
        return ReadIniSection(data, section);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::u16string IniProfile::GetProfileString(std::u16string_view section, std::u16string_view key,
                                            std::u16string_view def) const {
    for (auto& kv : ReadSection(section))
        if (ProfileNamesMatch(kv.first, key)) return kv.second;
    return std::u16string(def);
}

int IniProfile::GetProfileInt(std::u16string_view section, std::u16string_view key, int def) const {
    for (auto& kv : ReadSection(section))
        if (ProfileNamesMatch(kv.first, key)) return ParseProfileInt(kv.second);
    return def;
}

bool IniProfile::WriteSection(std::u16string_view section, const ProfileKeys& values, const ProfileKeyTest& drop) {
    try {
        std::string data;
        // A file that could not be read whole is never written: its unread part would be lost.
        if (ReadWholeFile(path_, data) == FileRead::Failed) return false;
        std::string rewritten;
        if (!RewriteIniSection(data, section, values, rewritten, drop)) return false;
        return ReplaceFileContents(path_, rewritten);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool IniProfile::WriteProfileString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    return WriteSection(section, {{std::u16string(key), std::u16string(value)}});
}

bool IniProfile::WriteProfileInt(std::u16string_view section, std::u16string_view key, int value) {
    return WriteProfileString(section, key, Utf8ToUtf16(std::to_string(value)));
}

bool IniProfile::Writable() const { return ProfileWritable(path_); }

}  // namespace vexor
