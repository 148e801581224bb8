#include "servers/ini_text.h"

#include <unordered_map>
#include <unordered_set>

#include "text/text_encoding.h"

namespace vexor {

namespace {

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

std::u16string Lowered(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) c = Lower(c);
    return out;
}

bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

std::u16string_view Trim(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && Blank(s[b])) ++b;
    while (e > b && Blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// One line of the file: its text [begin, end) and its line end [end, next).
struct Line {
    size_t begin, end, next;
};

std::vector<Line> SplitLines(std::string_view file) {
    std::vector<Line> lines;
    size_t start = 0;
    // A byte-order mark belongs to no line's text.
    if (file.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
    while (start < file.size()) {
        size_t lf = file.find('\n', start);
        size_t next = lf == std::string_view::npos ? file.size() : lf + 1;
        size_t end = lf == std::string_view::npos ? file.size() : lf;
        if (lf != std::string_view::npos && end > start && file[end - 1] == '\r') --end;
        lines.push_back(Line{start, end, next});
        start = next;
    }
    return lines;
}

std::string_view TextOf(std::string_view file, const Line& line) { return file.substr(line.begin, line.end - line.begin); }
std::string_view EndOf(std::string_view file, const Line& line) { return file.substr(line.end, line.next - line.end); }

bool BlankByte(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimBytes(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && BlankByte(s[b])) ++b;
    while (e > b && BlankByte(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A section header's name, when the line is one. Lines are parsed as bytes (the marks are ASCII);
// only names and values become text.
bool SectionOf(std::string_view line, std::u16string& name) {
    const std::string_view t = TrimBytes(line);
    if (t.size() < 2 || t.front() != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string_view::npos) return false;
    name = Utf8ToUtf16(TrimBytes(t.substr(1, close - 1)));
    return true;
}

// A key line's key and value, when the line is one.
bool KeyOf(std::string_view line, std::u16string& key, std::u16string* value) {
    const std::string_view trimmed = TrimBytes(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '[') return false;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view k = TrimBytes(line.substr(0, eq));
    if (k.empty()) return false;
    key = Utf8ToUtf16(k);
    if (value) {
        std::string_view v = TrimBytes(line.substr(eq + 1));
        // A value in double quotes reads without them.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        *value = Utf8ToUtf16(v);
    }
    return true;
}

bool OneLine(std::u16string_view s) { return s.find_first_of(u"\r\n") == std::u16string_view::npos; }

// A key that reads back as itself: no blanks around it, no '=', not a comment or a header.
bool WritableKey(std::u16string_view key) {
    return !key.empty() && OneLine(key) && Trim(key).size() == key.size() && key.find(u'=') == std::u16string_view::npos &&
           key[0] != u';' && key[0] != u'[';
}

bool WritableSection(std::u16string_view section) {
    return !Trim(section).empty() && OneLine(section) && section.find(u']') == std::u16string_view::npos;
}

}  // namespace

bool ProfileNamesMatch(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

ProfileKeys ReadIniSection(std::string_view file, std::u16string_view section) {
    ProfileKeys out;
    std::unordered_set<std::u16string> seen;
    bool inside = false;
    for (const Line& line : SplitLines(file)) {
        const std::string_view text = TextOf(file, line);
        std::u16string name, key, value;
        if (SectionOf(text, name)) {
            inside = ProfileNamesMatch(name, section);
            continue;
        }
        if (!inside || !KeyOf(text, key, &value)) continue;
        if (seen.insert(Lowered(key)).second) out.emplace_back(std::move(key), std::move(value));
    }
    return out;
}

bool RewriteIniSection(std::string_view file, std::u16string_view section, const ProfileKeys& values, std::string& out,
                       const ProfileKeyTest& drop) {
    if (!WritableSection(section)) return false;
    std::unordered_map<std::u16string, size_t> wanted;  // lowered key -> index in values
    for (size_t i = 0; i < values.size(); ++i) {
        if (!WritableKey(values[i].first) || !OneLine(values[i].second)) return false;
        wanted.emplace(Lowered(values[i].first), i);
    }

    // Where each key already stands (its first line, as reading finds it), and the line after
    // which new keys go: the last key line of the section's first block, or its header.
    const std::vector<Line> lines = SplitLines(file);
    std::vector<long> lineOfKey(values.size(), -1);
    std::vector<long> keyOfLine(lines.size(), -1);
    std::vector<bool> dropped(lines.size(), false);
    long anchor = -1;
    bool inside = false, firstBlockDone = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = TextOf(file, lines[i]);
        std::u16string name, key;
        if (SectionOf(text, name)) {
            if (anchor >= 0) firstBlockDone = true;
            inside = ProfileNamesMatch(name, section);
            if (inside && anchor < 0) anchor = static_cast<long>(i);
            continue;
        }
        if (!inside || !KeyOf(text, key, nullptr)) continue;
        if (!firstBlockDone) anchor = static_cast<long>(i);
        const auto found = wanted.find(Lowered(key));
        if (found != wanted.end() && lineOfKey[found->second] < 0) {
            lineOfKey[found->second] = static_cast<long>(i);
            keyOfLine[i] = static_cast<long>(found->second);
        } else if (found == wanted.end() && drop && drop(key)) {
            dropped[i] = true;
        }
    }

    std::string fileEnd = "\n";  // the line end new lines get where no neighbour gives one
    for (const Line& line : lines) {
        if (line.next > line.end) {
            fileEnd = std::string(EndOf(file, line));
            break;
        }
    }
    auto keyLine = [&](size_t index) {
        std::string text = Utf16ToUtf8(values[index].first);
        text += '=';
        text += Utf16ToUtf8(values[index].second);
        return text;
    };
    auto appendNewKeys = [&](std::string_view lineEnd) {
        for (size_t k = 0; k < values.size(); ++k) {
            if (lineOfKey[k] >= 0 || wanted.at(Lowered(values[k].first)) != k) continue;
            out += keyLine(k);
            out += lineEnd;
        }
    };
    bool anyNew = false;
    for (size_t k = 0; k < values.size(); ++k) anyNew = anyNew || (lineOfKey[k] < 0 && wanted.at(Lowered(values[k].first)) == k);

    out.clear();
    out.reserve(file.size() + values.size() * 24 + section.size() + 8);
    out.append(file.substr(0, lines.empty() ? file.size() : lines[0].begin));  // the byte-order mark
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (keyOfLine[i] >= 0) {
            out += keyLine(static_cast<size_t>(keyOfLine[i]));
            out += EndOf(file, line);
        } else if (dropped[i]) {
            // Taken out; new keys that were to follow it still go here.
        } else {
            out += file.substr(line.begin, line.next - line.begin);
        }
        if (static_cast<long>(i) == anchor && anyNew) {
            std::string_view lineEnd = EndOf(file, line);
            if (lineEnd.empty() && !dropped[i]) {
                out += fileEnd;  // the section's last line was the file's, without a line end
                lineEnd = fileEnd;
            } else if (lineEnd.empty()) {
                lineEnd = fileEnd;
            }
            appendNewKeys(lineEnd);
        }
    }
    if (anchor < 0 && anyNew) {
        if (!out.empty() && out.back() != '\n') out += fileEnd;
        out += '[';
        out += Utf16ToUtf8(section);
        out += ']';
        out += fileEnd;
        appendNewKeys(fileEnd);
    }
    return true;
}

}  // namespace vexor
