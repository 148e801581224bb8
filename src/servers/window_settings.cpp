#include "servers/window_settings.h"

#include <algorithm>

namespace vexor {

namespace {

std::u16string Number(long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Flag(bool value) { return value ? u"1" : u"0"; }

const std::u16string* Find(const ProfileKeys& keys, std::u16string_view name) {
    for (const auto& kv : keys)
        if (ProfileNamesMatch(kv.first, name)) return &kv.second;
    return nullptr;
}

void ReadFlag(const ProfileKeys& keys, std::u16string_view name, bool& value) {
    if (const std::u16string* text = Find(keys, name)) value = ParseProfileInt(*text) != 0;
}

// The words of a value, split at spaces, tabs and the given separators.
std::vector<std::u16string> Words(std::u16string_view text, std::u16string_view separators = u"") {
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || separators.find(c) != std::u16string_view::npos) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::u16string Joined(const std::vector<std::u16string>& words, char16_t separator) {
    std::u16string text;
    for (const std::u16string& w : words) {
        if (!text.empty()) text.push_back(separator);
        text += w;
    }
    return text;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

std::optional<WindowSettings> ReadWindowSettings(const IniProfile& profile) {
    const ProfileKeys keys = profile.ReadSection(kSettingsSection);
    if (keys.empty()) return std::nullopt;
    WindowSettings s;
    if (const std::u16string* types = Find(keys, u"Types")) {
        for (const std::u16string& word : Words(*types, u",")) {
            const int code = ParseProfileInt(word);
            if (code > 0 && code <= 0xFFFF) s.tickedTypes.push_back(static_cast<uint16_t>(code));
        }
    }
    ReadFlag(keys, u"Recursion", s.recursion);
    ReadFlag(keys, u"OnePerType", s.onePerType);
    ReadFlag(keys, u"TcpRetry", s.tcpRetry);
    ReadFlag(keys, u"Edns", s.edns);
    ReadFlag(keys, u"ClearOutput", s.clearOutput);
    ReadFlag(keys, u"Trace", s.trace);
    if (const std::u16string* hints = Find(keys, u"RootHints")) s.rootHints = *hints;
    ReadFlag(keys, u"Validate", s.validate);
    if (const std::u16string* anchor = Find(keys, u"TrustAnchor")) s.trustAnchor = *anchor;
    ReadFlag(keys, u"Compare", s.compare);
    if (const std::u16string* repeat = Find(keys, u"Repeat")) s.repeat = std::clamp(ParseProfileInt(*repeat), 1, 100);
    if (const std::u16string* timeout = Find(keys, u"Timeout"))
        s.timeoutSeconds = std::clamp(ParseProfileInt(*timeout), 0, 99);
    // A server's text holds no space (a URL's path has none), though it may hold a comma.
    if (const std::u16string* unticked = Find(keys, u"UntickedServers")) {
        for (const std::u16string& word : Words(*unticked)) {
            std::string server;
            for (char16_t c : word) server.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            s.untickedServers.push_back(std::move(server));
        }
    }
    const std::u16string* count = Find(keys, u"NameCount");
    const size_t names = count ? static_cast<size_t>(std::clamp(ParseProfileInt(*count), 0, int(kRememberedNames))) : 0;
    for (size_t i = 0; i < names; ++i) {
        const std::u16string* name = Find(keys, u"Name" + Number(static_cast<long>(i)));
        if (name == nullptr || name->empty()) continue;
        const bool seen = std::any_of(s.names.begin(), s.names.end(),
                                      [&](const std::u16string& other) { return SameName(other, *name); });
        if (!seen) s.names.push_back(*name);
    }
    return s;
}

bool WriteWindowSettings(IniProfile& profile, const WindowSettings& s) {
    std::vector<std::u16string> types;
    for (uint16_t code : s.tickedTypes) types.push_back(Number(code));
    std::vector<std::u16string> unticked;
    for (const std::string& server : s.untickedServers) unticked.emplace_back(server.begin(), server.end());
    ProfileKeys keys = {
        {u"Types", Joined(types, u',')},
        {u"Recursion", Flag(s.recursion)},
        {u"OnePerType", Flag(s.onePerType)},
        {u"TcpRetry", Flag(s.tcpRetry)},
        {u"Edns", Flag(s.edns)},
        {u"ClearOutput", Flag(s.clearOutput)},
        {u"Compare", Flag(s.compare)},
        {u"Repeat", Number(s.repeat)},
        {u"Timeout", Number(s.timeoutSeconds)},
        {u"UntickedServers", Joined(unticked, u' ')},
        {u"Trace", Flag(s.trace)},
        {u"RootHints", s.rootHints},
        {u"Validate", Flag(s.validate)},
        {u"TrustAnchor", s.trustAnchor},
    };
    // NameCount says how many of the Name keys count: a shorter list leaves no older name behind.
    const size_t names = std::min(s.names.size(), kRememberedNames);
    keys.emplace_back(u"NameCount", Number(static_cast<long>(names)));
    for (size_t i = 0; i < names; ++i) keys.emplace_back(u"Name" + Number(static_cast<long>(i)), s.names[i]);
    return profile.WriteSection(kSettingsSection, keys);
}

void RememberName(std::vector<std::u16string>& names, std::u16string_view name) {
    if (name.empty()) return;
    names.erase(std::remove_if(names.begin(), names.end(), [&](const std::u16string& n) { return SameName(n, name); }),
                names.end());
    names.insert(names.begin(), std::u16string(name));
    if (names.size() > kRememberedNames) names.resize(kRememberedNames);
}

}  // namespace vexor
