/*
 * Reads the keys that validation starts from out of zone-file text. ReadTrustAnchorFile loads a
 * plain file of bounded size and passes its text to ParseTrustAnchor, which has Entries split it
 * into word lists, one per record, and turns the DS and DNSKEY entries into wire-form record data.
 * Errors travel in the anchor's problem field; records read before an error may still be in the
 * result, so Usable has to be asked first.
 */
#include "dnssec/trust_anchor.h"

#include <fcntl.h>
#include <gnutls/gnutls.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace vexor {

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool ParseNumber(std::string_view text, uint32_t max, uint32_t& out) {
    // Ten digits are enough for a 32-bit value and keep the 64-bit sum from overflowing. On
    // failure out is left alone.
    if (!AllDigits(text) || text.size() > 10) return false;
    uint64_t v = 0;
    for (const char c : text) v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > max) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// Appends to out, behind the header bytes the caller has put there. "1F" gives 31; an odd count of
// digits is refused, which keeps text[i + 1] in range. On failure out may hold part of the data.
bool DecodeHex(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    const gnutls_datum_t in{reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
                            static_cast<unsigned>(text.size())};
    gnutls_datum_t decoded{nullptr, 0};
    if (gnutls_base64_decode2(&in, &decoded) < 0) return false;
    // The library allocates the decoded buffer, so its bytes are copied behind those already in
    // out and the buffer is then freed.
    out.insert(out.end(), decoded.data, decoded.data + decoded.size);
    gnutls_free(decoded.data);
    return true;
}

// The records of the text as lists of words: comments dropped, parentheses joined.
std::vector<std::vector<std::string>> Entries(std::string_view text) {
    std::vector<std::vector<std::string>> entries;
    std::vector<std::string> words;
    int depth = 0;
    bool comment = false;
    std::string word;
    auto endWord = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (const char c : text) {
        if (comment) {
            // The newline that ends a comment is not swallowed: it goes on to the branches below,
            // where it can also end the record.
            if (c != '\n') continue;
            comment = false;
        }
        if (c == ';') {
            endWord();
            comment = true;
        } else if (c == '(') {
            endWord();
            ++depth;
        } else if (c == ')') {
            endWord();
            if (depth > 0) --depth;
        } else if (c == '\n') {
            endWord();
            // Inside parentheses a newline ends the word but not the record, so data split over
            // lines stays in one entry. Blank lines give no entry, which lets the caller read
            // words[0] without a test.
            if (depth == 0 && !words.empty()) entries.push_back(std::move(words)), words.clear();
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            endWord();
        } else {
            word += c;
        }
    }
    // Text whose last line has no newline still yields its last record.
    endWord();
    if (!words.empty()) entries.push_back(std::move(words));
    return entries;
}

}  // namespace

TrustAnchor ParseTrustAnchor(std::string_view text) {
    TrustAnchor anchor;
    bool zoneKnown = false;
    int line = 0;
    for (const std::vector<std::string>& words : Entries(text)) {
        // Counts entries, skipped ones included, and not lines of the text: a record spread over
        // three lines adds one.
        ++line;
        if (words[0][0] == '$') continue;  // $TTL and the like carry no key
        size_t i = 1;
        // An optional TTL and class, in either order.
        for (int k = 0; k < 2 && i < words.size(); ++k) {
            // For "example.test. 3600 IN DS" i goes from 1 to 3; with neither TTL nor class it
            // stays at 1.
            const std::string w = Upper(words[i]);
            if (AllDigits(w) || w == "IN") ++i;
        }
        if (i >= words.size()) continue;
        const std::string type = Upper(words[i]);
        if (type != "DS" && type != "DNSKEY") continue;
        WireName owner;
        if (!TextToWireName(words[0], owner)) {
            anchor.problem = "record " + std::to_string(line) + ": its owner is not a name";
            return anchor;
        }
        if (zoneKnown && owner != anchor.zone) {
            anchor.problem = "the records are not all of one zone";
            return anchor;
        }
        anchor.zone = owner;
        zoneKnown = true;
        std::vector<uint8_t> data;
        uint32_t a = 0, b = 0, c = 0;
        // Both types begin with a 16-bit number and two 8-bit ones, so one path serves them:
        // DNSKEY "257 3 8" becomes 01 01 03 08. Asking for i + 5 words leaves at least one for the
        // digest or key.
        if (words.size() < i + 5 || !ParseNumber(words[i + 1], 65535, a) || !ParseNumber(words[i + 2], 255, b) ||
            !ParseNumber(words[i + 3], 255, c)) {
            anchor.problem = "record " + std::to_string(line) + ": its " + type + " data cannot be read";
            return anchor;
        }
        data = {static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c)};
        std::string rest;
        for (size_t k = i + 4; k < words.size(); ++k) rest += words[k];
        const bool ok = type == "DS" ? DecodeHex(rest, data) : DecodeBase64(rest, data);
        // Four bytes or fewer is the header alone, with no digest or key behind it.
        if (!ok || data.size() <= 4) {
            anchor.problem = "record " + std::to_string(line) + ": its " + type + " data cannot be read";
            return anchor;
        }
        (type == "DS" ? anchor.ds : anchor.dnskeys).push_back(std::move(data));
    }
    if (anchor.ds.empty() && anchor.dnskeys.empty()) anchor.problem = "it holds no DS or DNSKEY record";
    return anchor;
}

TrustAnchor ReadTrustAnchorFile(const std::string& path) {
    TrustAnchor anchor;
    // Opened without waiting and read only when it is a plain file: a pipe or a device named
    // here would hold the query up for ever.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        anchor.problem = std::strerror(errno);
        return anchor;
    }
    struct stat info {};
    std::string text;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        anchor.problem = "it is not a plain file";
    } else if (info.st_size > static_cast<off_t>(kMaxTrustAnchorBytes)) {
        anchor.problem = "the file is too large for a trust anchor";
    } else {
        char buffer[4096];
        // The size is watched again while reading, since the file may grow after fstat. The loop
        // ends at most one buffer past the limit, which is enough to tell that it was passed.
        while (text.size() <= kMaxTrustAnchorBytes) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) anchor.problem = std::strerror(errno);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        if (text.size() > kMaxTrustAnchorBytes) anchor.problem = "the file is too large for a trust anchor";
    }
    close(fd);
    if (!anchor.problem.empty()) return anchor;
    return ParseTrustAnchor(text);
}

}  // namespace vexor
