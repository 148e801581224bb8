#include "servers/ini_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>

#include "output/text_encoding.h"

namespace vexor {

namespace {

// A profile larger than this is not a profile; reading stops there.
constexpr size_t kMaxProfileBytes = 16u << 20;

std::u16string Trim(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t' || s[b] == u'\r')) ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r')) --e;
    return std::u16string(s.substr(b, e - b));
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }


struct ParsedFile {
    std::vector<std::string> lines;
    bool crlf = false;
};

ParsedFile ReadLines(const std::string& path) {
    ParsedFile file;
    std::ifstream in(path, std::ios::binary);
    if (!in) return file;
    std::string data;
    data.resize(kMaxProfileBytes);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<size_t>(in.gcount()));
    size_t start = 0;
    while (start < data.size()) {
        size_t lf = data.find('\n', start);
        if (lf == std::string::npos) lf = data.size();
        std::string line = data.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            file.crlf = true;
        }
        file.lines.push_back(std::move(line));
        start = lf + 1;
    }
    return file;
}

// A section header's name, when the line is one.
bool SectionOf(const std::string& line, std::u16string& name) {
    const std::u16string t = Trim(Utf8ToUtf16(line));
    if (t.size() < 2 || t.front() != u'[') return false;
    const size_t close = t.find(u']');
    if (close == std::u16string::npos) return false;
    name = Trim(std::u16string_view(t).substr(1, close - 1));
    return true;
}

// A key line's key and value, when the line is one.
bool KeyOf(const std::string& line, std::u16string& key, std::u16string& value) {
    const std::u16string t = Utf8ToUtf16(line);
    const std::u16string trimmed = Trim(t);
    if (trimmed.empty() || trimmed[0] == u';' || trimmed[0] == u'[') return false;
    const size_t eq = t.find(u'=');
    if (eq == std::u16string::npos) return false;
    key = Trim(std::u16string_view(t).substr(0, eq));
    value = Trim(std::u16string_view(t).substr(eq + 1));
    // A value in double quotes reads without them.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.substr(1, value.size() - 2);
    return !key.empty();
}

bool WriteWhole(const std::string& path, const std::string& data) {
    // Write a sibling file, then rename it over the profile: a failure part-way loses nothing.
    const std::string temp = path + ".tmp-" + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        unlink(temp.c_str());
        return false;
    }
    struct stat st;
    if (stat(path.c_str(), &st) == 0) chmod(temp.c_str(), st.st_mode & 07777);
    if (rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool ProfileNamesMatch(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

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

std::vector<std::pair<std::u16string, std::u16string>> IniProfile::ReadSection(std::u16string_view section) const {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    const ParsedFile file = ReadLines(path_);
    bool inside = false;
    for (const std::string& line : file.lines) {
        std::u16string name, key, value;
        if (SectionOf(line, name)) {
            inside = ProfileNamesMatch(name, section);
            continue;
        }
        if (!inside || !KeyOf(line, key, value)) continue;
        bool seen = false;
        for (const auto& kv : out)
            if (ProfileNamesMatch(kv.first, key)) { seen = true; break; }
        if (!seen) out.emplace_back(std::move(key), std::move(value));
    }
    return out;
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

bool IniProfile::WriteProfileString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    ParsedFile file = ReadLines(path_);
    const std::string newLine = Utf16ToUtf8(key) + "=" + Utf16ToUtf8(value);
    bool inside = false;
    long sectionEnd = -1;  // index after the last key line of the wanted section
    bool replaced = false;
    for (size_t i = 0; i < file.lines.size(); ++i) {
        std::u16string name, k, v;
        if (SectionOf(file.lines[i], name)) {
            if (inside) break;
            inside = ProfileNamesMatch(name, section);
            if (inside) sectionEnd = static_cast<long>(i) + 1;
            continue;
        }
        if (!inside) continue;
        if (KeyOf(file.lines[i], k, v)) {
            if (ProfileNamesMatch(k, key)) {
                file.lines[i] = newLine;
                replaced = true;
                break;
            }
            sectionEnd = static_cast<long>(i) + 1;
        }
    }
    if (!replaced) {
        if (sectionEnd >= 0) {
            file.lines.insert(file.lines.begin() + sectionEnd, newLine);
        } else {
            if (!file.lines.empty() && file.lines.back().empty()) file.lines.pop_back();
            std::string header(1, '[');
            header += Utf16ToUtf8(section);
            header += ']';
            file.lines.push_back(std::move(header));
            file.lines.push_back(newLine);
        }
    }
    const char* eol = file.crlf ? "\r\n" : "\n";
    std::string data;
    for (const std::string& line : file.lines) {
        data += line;
        data += eol;
    }
    return WriteWhole(path_, data);
}

bool IniProfile::WriteProfileInt(std::u16string_view section, std::u16string_view key, int value) {
    return WriteProfileString(section, key, Utf8ToUtf16(std::to_string(value)));
}

}  // namespace vexor
