/*
 * Signs DNS requests with a shared key and checks the signatures on the replies, with parsers that
 * read such keys from an argument or a key file. SignTsig computes an HMAC over the request and
 * the record's variables, then appends the record; the MAC it hands back seeds a TsigVerifier.
 * Each Check locates the record with FindTsig, rebuilds the message as it was before signing, and
 * compares MACs. The verifier carries state from reply to reply, so replies must be given to it in
 * the order they arrived, one verifier per request.
 */
#include "wire/tsig.h"

#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <ctime>

#include "wire/canonical_name.h"
#include "wire/wire_reader.h"
#include "wire/wire_writer.h"
#include "wire/type_codes.h"

namespace vexor {

namespace {

constexpr uint16_t kClassAny = 255;
constexpr size_t kHeaderSize = 12;
// RFC 8945 §5.3.1: a signed message at least every 100.
constexpr unsigned kMaxUnsignedRun = 99;

struct AlgorithmRow {
    TsigAlgorithm algorithm;
    std::string_view name;
    gnutls_mac_algorithm_t mac;
};

// Both the wire name and the GnuTLS algorithm come from this table. Row's fallback refers to a row
// by position, so the order matters.
constexpr AlgorithmRow kAlgorithms[] = {
    {TsigAlgorithm::HmacMd5, "hmac-md5.sig-alg.reg.int", GNUTLS_MAC_MD5},
    {TsigAlgorithm::HmacSha1, "hmac-sha1", GNUTLS_MAC_SHA1},
    {TsigAlgorithm::HmacSha224, "hmac-sha224", GNUTLS_MAC_SHA224},
    {TsigAlgorithm::HmacSha256, "hmac-sha256", GNUTLS_MAC_SHA256},
    {TsigAlgorithm::HmacSha384, "hmac-sha384", GNUTLS_MAC_SHA384},
    {TsigAlgorithm::HmacSha512, "hmac-sha512", GNUTLS_MAC_SHA512},
};

const AlgorithmRow& Row(TsigAlgorithm algorithm) {
    for (const AlgorithmRow& row : kAlgorithms)
        if (row.algorithm == algorithm) return row;
    // Index 3 is the HMAC-SHA256 row, the same algorithm a TsigKey has by default.
    return kAlgorithms[3];
}

// Folds ASCII only and ignores the locale, unlike std::tolower, so names compare the same way
// everywhere.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Lower(c);
    return out;
}

// A name in the canonical wire form the MAC covers: lower case, uncompressed.
std::vector<uint8_t> CanonicalName(std::string_view name) {
    std::vector<uint8_t> out;
    WireWriter w(out);
    w.Name(Lowered(name));
    return out;
}

// The HMAC of one key over pieces given in turn.
class Hmac {
public:
    Hmac(const TsigKey& key) {
        // The program may have put the library's set-up off until it is needed; once set up here
        // it stays so for the process (a set-up per message would cost more than the MACs).
        static const bool initialised = gnutls_global_init() >= 0;
        // ok_ is sticky: once set-up or any later Add fails, further input is ignored and Finish
        // returns an empty vector. Callers can therefore add all the pieces and test once at the
        // end.
        ok_ = initialised && gnutls_hmac_init(&handle_, Row(key.algorithm).mac, key.secret.data(), key.secret.size()) >= 0;
        // The destructor releases any non-null handle, so a failed set-up must leave null here.
        if (!ok_) handle_ = nullptr;
        size_ = ok_ ? gnutls_hmac_get_len(Row(key.algorithm).mac) : 0;
    }
    ~Hmac() {
        if (handle_ != nullptr) gnutls_hmac_deinit(handle_, nullptr);
    }
    // The object owns a raw GnuTLS handle; a copy would release it a second time.
    Hmac(const Hmac&) = delete;
    Hmac& operator=(const Hmac&) = delete;

    bool Ok() const { return ok_; }
    void Add(std::span<const uint8_t> bytes) {
        // Empty pieces, such as pending_ when no unsigned message came before, add nothing to the
        // MAC and are skipped.
        if (ok_ && !bytes.empty()) ok_ = gnutls_hmac(handle_, bytes.data(), bytes.size()) >= 0;
    }
    void AddU16(uint16_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        Add(b);
    }
    void AddU48(uint64_t v) {
        const uint8_t b[6] = {static_cast<uint8_t>(v >> 40), static_cast<uint8_t>(v >> 32), static_cast<uint8_t>(v >> 24),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),  static_cast<uint8_t>(v)};
        Add(b);
    }
    // The MAC so far; the object is done with.
    std::vector<uint8_t> Finish() {
        // gnutls_hmac_output writes the full digest without being told the buffer's size, so the
        // vector must have the algorithm's MAC length beforehand.
        std::vector<uint8_t> mac(size_);
        if (ok_) {
            gnutls_hmac_output(handle_, mac.data());
        } else {
            // An empty result is how callers learn of a failure, since a real MAC has at least one
            // byte.
            mac.clear();
        }
        return mac;
    }

private:
    gnutls_hmac_hd_t handle_ = nullptr;
    bool ok_ = false;
    size_t size_ = 0;
};

// The fields of a message's TSIG record.
struct TsigRecord {
    size_t start = 0;  // where the record begins: the message without it is the bytes before
    std::vector<uint8_t> keyName;
    std::vector<uint8_t> algorithm;
    uint64_t timeSigned = 0;
    uint16_t fudge = 0;
    // This span and `other` point into the message given to FindTsig and hold only while those
    // bytes stay in place.
    std::span<const uint8_t> mac;
    uint16_t originalId = 0;
    uint16_t error = 0;
    std::span<const uint8_t> other;
};

// None means the message was walked to its end and holds no TSIG record; Malformed also covers a
// TSIG record in the wrong place.
enum class Found { None, Record, Malformed };

// Finds the TSIG record, which must be the message's last. Walks every record by its length.
Found FindTsig(std::span<const uint8_t> message, TsigRecord& out) {
    const uint8_t* data = message.data();
    const size_t size = message.size();
    if (size < kHeaderSize) return Found::Malformed;
    WireReader r(data, size);
    const size_t qd = r.U16(4);
    // The answer, authority and additional counts are added up because the three sections follow
    // one another and can be walked as one run.
    const size_t records = size_t{r.U16(6)} + r.U16(8) + r.U16(10);
    size_t pos = kHeaderSize;
    std::vector<uint8_t> name;
    for (size_t i = 0; i < qd; ++i) {
        size_t end = 0;
        if (!ReadCanonicalName(data, size, pos, name, end)) return Found::Malformed;
        // A question is a name and four bytes, type and class, with no length field of its own.
        pos = end + 4;
        if (pos > size) return Found::Malformed;
    }
    for (size_t i = 0; i < records; ++i) {
        const size_t start = pos;
        size_t end = 0;
        if (!ReadCanonicalName(data, size, pos, name, end)) return Found::Malformed;
        const uint16_t type = r.U16(end);
        // After the name come type (2 bytes), class (2) and TTL (4), which puts RDLENGTH at offset
        // 8 and the data at offset 10.
        const uint16_t rdLength = r.U16(end + 8);
        if (r.Failed() || !r.Has(end + 10, rdLength)) return Found::Malformed;
        pos = end + 10 + rdLength;
        if (type != kTypeTsig) continue;
        // Being the last record is not enough: with an ARCOUNT of 0 the last record belongs to an
        // earlier section. The check also lets Check subtract one from ARCOUNT without wrapping.
        if (i + 1 != records || r.U16(10) == 0) return Found::Malformed;  // the last, in the additional section
        out.start = start;
        out.keyName = name;
        size_t at = end + 10;
        const size_t rdEnd = pos;
        size_t algEnd = 0;
        // The name and the reader below are bounded by rdEnd rather than the message's size, so a
        // field that runs past the record's data is out of range.
        if (!ReadCanonicalName(data, rdEnd, at, out.algorithm, algEnd)) return Found::Malformed;
        at = algEnd;
        WireReader rd(data, rdEnd);
        // The time signed is 48 bits wide, read as its upper 16 bits and then its lower 32. Fudge
        // follows at offset 6 and the MAC's length at offset 8.
        out.timeSigned = static_cast<uint64_t>(rd.U16(at)) << 32 | rd.U32(at + 2);
        out.fudge = rd.U16(at + 6);
        const uint16_t macSize = rd.U16(at + 8);
        at += 10;
        if (rd.Failed() || !rd.Has(at, macSize)) return Found::Malformed;
        out.mac = message.subspan(at, macSize);
        at += macSize;
        out.originalId = rd.U16(at);
        out.error = rd.U16(at + 2);
        const uint16_t otherLength = rd.U16(at + 4);
        at += 6;
        // The fields must fill the record's data exactly; spare bytes after `other` make it
        // malformed.
        if (rd.Failed() || !rd.Has(at, otherLength) || at + otherLength != rdEnd) return Found::Malformed;
        out.other = message.subspan(at, otherLength);
        return Found::Record;
    }
    // Without a TSIG record, the counted records must end exactly where the message does.
    return pos == size ? Found::None : Found::Malformed;
}

// Lengths are compared first, so a MAC shorter than the full digest counts as different.
bool EqualBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.size() != b.size()) return false;
    // Every byte looked at, whatever the first difference: the time says nothing of the MAC.
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A key name: a domain name of letters, digits, '-', '_' and dots, lower-cased, without its final dot.
std::optional<std::string> KeyName(std::string_view text) {
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    // 253 characters is the longest domain name in text form without its final dot.
    if (text.empty() || text.size() > 253) return std::nullopt;
    std::string name;
    size_t label = 0;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return std::nullopt;
        label = c == '.' ? 0 : label + 1;
        // `label` counts the characters since the last dot, and 63 is the DNS limit for one label.
        // A dot at the start or right after another is refused: "a..b" fails at its second dot,
        // where `name` already ends in one.
        if (label > 63 || (c == '.' && (name.empty() || name.back() == '.'))) return std::nullopt;
        name.push_back(Lower(c));
    }
    return name;
}

}  // namespace

std::string_view TsigAlgorithmName(TsigAlgorithm algorithm) { return Row(algorithm).name; }

std::optional<TsigAlgorithm> ParseTsigAlgorithm(std::string_view text) {
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    const std::string lowered = Lowered(text);
    // The table holds only the long registered name for MD5, so the short form needs its own test.
    if (lowered == "hmac-md5") return TsigAlgorithm::HmacMd5;
    for (const AlgorithmRow& row : kAlgorithms)
        if (lowered == row.name) return row.algorithm;
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        int v = -1;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') {
            ++padding;
            v = 0;
        }
        // Once an '=' is seen only another may follow, two at most, so a group after the padding
        // is refused.
        if (v < 0 || (padding > 0 && c != '=') || padding > 2) return std::nullopt;
        bits = bits << 6 | static_cast<uint32_t>(v);
        if (++count == 4) {
            // Four characters make 24 bits, and each '=' drops one byte from the end. "TQ==" has
            // the values 19, 16, 0, 0, so `bits` is 0x4D0000 and only 0x4D is written.
            out.push_back(static_cast<uint8_t>(bits >> 16));
            if (padding < 2) out.push_back(static_cast<uint8_t>(bits >> 8));
            if (padding < 1) out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Text that stops inside a group of four is refused, so missing padding is an error. Empty
    // text passes and gives an empty vector, which callers wanting a secret must test for.
    if (count != 0) return std::nullopt;
    return out;
}

std::optional<TsigKey> ParseTsigKeySpec(std::string_view text, std::string& error) {
    TsigKey key;
    // The secret follows the last colon, as base64 has none. In "hmac-sha1:k1:TQ==" the first
    // colon then parts the algorithm from the name "k1"; "k1:TQ==" has no other colon and keeps
    // the default algorithm. Any further colon stays in the name, and KeyName refuses it.
    const size_t last = text.rfind(':');
    if (last == std::string_view::npos) {
        error = "give NAME:SECRET or ALGORITHM:NAME:SECRET";
        return std::nullopt;
    }
    std::string_view name = text.substr(0, last);
    if (const size_t first = name.find(':'); first != std::string_view::npos) {
        const auto algorithm = ParseTsigAlgorithm(name.substr(0, first));
        if (!algorithm) {
            error = "unknown algorithm '" + std::string(name.substr(0, first)) + "'";
            return std::nullopt;
        }
        key.algorithm = *algorithm;
        name = name.substr(first + 1);
    }
    const auto keyName = KeyName(name);
    if (!keyName) {
        error = "bad key name";
        return std::nullopt;
    }
    key.name = *keyName;
    auto secret = DecodeBase64(text.substr(last + 1));
    if (!secret || secret->empty()) {
        error = "the secret is not base64";
        return std::nullopt;
    }
    key.secret = std::move(*secret);
    return key;
}

std::optional<TsigKey> ParseTsigKeyFile(std::string_view text, std::string& error) {
    // The words and quoted strings of the file, comments left out.
    std::vector<std::string> tokens;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            // A comment that is never closed swallows the rest of the text.
            i = end == std::string_view::npos ? text.size() : end + 2;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            // A quote that is never closed ends the reading, but the tokens gathered so far are
            // still searched for a key.
            if (end == std::string_view::npos) break;
            // The quotes are dropped, so a quoted and an unquoted name give the same token.
            tokens.emplace_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '{' || c == '}' || c == ';') {
            tokens.emplace_back(1, c);
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else {
            // Each character that ends a word has its own branch above, so a word holds at least
            // one character and the loop moves on. A slash does not end a word, which keeps base64
            // with '/' inside it whole.
            size_t end = i;
            while (end < text.size() && std::string_view(" \t\r\n{};\"").find(text[end]) == std::string_view::npos) ++end;
            tokens.emplace_back(text.substr(i, end - i));
            i = end;
        }
    }
    // Written as i + 2 < size, the bound also holds for fewer than three tokens, where size - 2
    // would wrap.
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (Lowered(tokens[i]) != "key" || tokens[i + 2] != "{") continue;
        TsigKey key;
        const auto name = KeyName(tokens[i + 1]);
        if (!name) {
            error = "bad key name";
            return std::nullopt;
        }
        key.name = *name;
        bool haveAlgorithm = false, haveSecret = false;
        // The bound keeps tokens[j + 1] readable for a keyword's value. Unknown words and
        // semicolons are passed over, and a repeated keyword replaces the earlier value.
        for (size_t j = i + 3; j + 1 < tokens.size() && tokens[j] != "}"; ++j) {
            const std::string word = Lowered(tokens[j]);
            if (word == "algorithm") {
                const auto algorithm = ParseTsigAlgorithm(tokens[j + 1]);
                if (!algorithm) {
                    error = "unknown algorithm '" + tokens[j + 1] + "'";
                    return std::nullopt;
                }
                key.algorithm = *algorithm;
                haveAlgorithm = true;
                // Steps over the value so that it is not taken for a keyword itself.
                ++j;
            } else if (word == "secret") {
                auto secret = DecodeBase64(Trimmed(tokens[j + 1]));
                if (!secret || secret->empty()) {
                    error = "the secret is not base64";
                    return std::nullopt;
                }
                key.secret = std::move(*secret);
                haveSecret = true;
                ++j;
            }
        }
        // The default algorithm of TsigKey does not serve here: a key file must name one.
        if (!haveAlgorithm || !haveSecret) {
            error = "the key has no algorithm or no secret";
            return std::nullopt;
        }
        return key;
    }
    error = "no key statement";
    return std::nullopt;
}

uint64_t TsigNow() { return static_cast<uint64_t>(std::time(nullptr)); }

bool SignTsig(std::vector<uint8_t>& message, const TsigKey& key, uint64_t timeSigned, uint16_t fudge,
              std::vector<uint8_t>& mac) {
    if (message.size() < kHeaderSize) return false;
    const std::vector<uint8_t> keyName = CanonicalName(key.name);
    const std::vector<uint8_t> algorithm = CanonicalName(TsigAlgorithmName(key.algorithm));
    // Even the root name takes one byte on the wire, so an empty vector means the name was not
    // written.
    if (keyName.empty() || algorithm.empty()) return false;

    Hmac hmac(key);
    // The MAC covers the request as it stands before the record is added, with the old ARCOUNT,
    // followed by the record's variables in this fixed order. Check adds them in the same order
    // for a first reply; a change on one side alone breaks the match.
    hmac.Add(message);
    hmac.Add(keyName);
    hmac.AddU16(kClassAny);
    hmac.Add(std::vector<uint8_t>{0, 0, 0, 0});  // TTL
    hmac.Add(algorithm);
    hmac.AddU48(timeSigned);
    hmac.AddU16(fudge);
    hmac.AddU16(0);  // error
    hmac.AddU16(0);  // other length
    if (!hmac.Ok()) return false;
    std::vector<uint8_t> digest = hmac.Finish();
    if (digest.empty()) return false;

    const uint16_t id = static_cast<uint16_t>(message[0] << 8 | message[1]);
    // The 10 is time (6), fudge (2) and MAC length (2); the 6 is original ID, error and other
    // length. For HMAC-SHA256 the name takes 13 bytes and the MAC 32, so the data is 13 + 10 + 32
    // + 6 = 61 bytes.
    const size_t rdLength = algorithm.size() + 10 + digest.size() + 6;
    if (message.size() + keyName.size() + 10 + rdLength > 0xFFFF) return false;
    const uint16_t arcount = static_cast<uint16_t>(message[10] << 8 | message[11]);
    // One more record would wrap the count to 0.
    if (arcount == 0xFFFF) return false;
    // The record is built on a copy, so a failed write leaves the caller's message and `mac` as
    // they were.
    std::vector<uint8_t> signedMessage = message;
    WireWriter w(signedMessage);
    w.Bytes(keyName);
    w.U16(kTypeTsig);
    w.U16(kClassAny);
    w.U32(0);
    w.U16(static_cast<uint16_t>(rdLength));
    w.Bytes(algorithm);
    w.U16(static_cast<uint16_t>(timeSigned >> 32));
    w.U32(static_cast<uint32_t>(timeSigned));
    w.U16(fudge);
    w.U16(static_cast<uint16_t>(digest.size()));
    w.Bytes(digest);
    w.U16(id);
    w.U16(0);  // error
    w.U16(0);  // other length
    if (w.Failed()) return false;
    // The count is raised only in the finished copy, after the MAC was taken over the old value.
    w.SetU16(10, static_cast<uint16_t>(arcount + 1));
    message = std::move(signedMessage);
    mac = std::move(digest);
    return true;
}

TsigVerifier::TsigVerifier(TsigKey key, std::vector<uint8_t> requestMac)
    : key_(std::move(key)), priorMac_(std::move(requestMac)) {}

// Only a reply accepted as unsigned or one whose MAC matches moves the chain on. Malformed,
// Missing, KeyMismatch, Refused and BadSignature return with priorMac_, pending_ and both counters
// untouched.
TsigCheck TsigVerifier::Check(std::span<const uint8_t> message, uint64_t now) {
    TsigRecord tsig;
    const Found found = FindTsig(message, tsig);
    if (found == Found::Malformed) return TsigCheck::Malformed;
    if (found == Found::None) {
        // The first reply and the 100th in a row must be signed.
        if (checked_ == 0 || unsignedRun_ >= kMaxUnsignedRun) return TsigCheck::Missing;
        // The whole message is kept, because the next signed reply's MAC covers it too.
        pending_.insert(pending_.end(), message.begin(), message.end());
        ++unsignedRun_;
        ++checked_;
        return TsigCheck::Unsigned;
    }
    // Both sides are in canonical form, lower case and uncompressed, so a plain byte comparison
    // ignores case.
    if (tsig.keyName != CanonicalName(key_.name) || tsig.algorithm != CanonicalName(TsigAlgorithmName(key_.algorithm)))
        return TsigCheck::KeyMismatch;
    if (tsig.error != 0) {
        error_ = tsig.error;
        return TsigCheck::Refused;
    }

    // The message as it was before its record was added: ARCOUNT one less, the original ID.
    std::vector<uint8_t> bare(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(tsig.start));
    // tsig.start is at least 12, as FindTsig starts its walk after the header, so these header
    // bytes exist.
    const uint16_t arcount = static_cast<uint16_t>(bare[10] << 8 | bare[11]);
    bare[0] = static_cast<uint8_t>(tsig.originalId >> 8);
    bare[1] = static_cast<uint8_t>(tsig.originalId);
    bare[10] = static_cast<uint8_t>((arcount - 1) >> 8);
    bare[11] = static_cast<uint8_t>(arcount - 1);

    Hmac hmac(key_);
    // The digest starts with the prior MAC behind its 16-bit length: the request's MAC for the
    // first reply, and the last verified reply's after that.
    hmac.AddU16(static_cast<uint16_t>(priorMac_.size()));
    hmac.Add(priorMac_);
    hmac.Add(pending_);
    hmac.Add(bare);
    // An unsigned message is refused while checked_ is 0, so 0 here means that no reply has been
    // verified yet.
    if (checked_ == 0) {
        // The first reply covers every variable; later ones only the times.
        hmac.Add(tsig.keyName);
        hmac.AddU16(kClassAny);
        hmac.Add(std::vector<uint8_t>{0, 0, 0, 0});
        hmac.Add(tsig.algorithm);
        hmac.AddU48(tsig.timeSigned);
        hmac.AddU16(tsig.fudge);
        hmac.AddU16(tsig.error);
        hmac.AddU16(static_cast<uint16_t>(tsig.other.size()));
        hmac.Add(tsig.other);
    } else {
        hmac.AddU48(tsig.timeSigned);
        hmac.AddU16(tsig.fudge);
    }
    const std::vector<uint8_t> expected = hmac.Finish();
    if (expected.empty() || !EqualBytes(expected, tsig.mac)) return TsigCheck::BadSignature;
    // The chain moves on before the time is looked at: a BadTime reply had a matching MAC, and the
    // next reply's signature builds on it.
    priorMac_.assign(tsig.mac.begin(), tsig.mac.end());
    pending_.clear();
    unsignedRun_ = 0;
    ++checked_;
    // The smaller value is taken from the larger because the unsigned difference would otherwise
    // wrap. With now 1000, time signed 1400 and fudge 300 the distance is 400, which gives
    // BadTime; a distance equal to the fudge still passes.
    const uint64_t distance = now > tsig.timeSigned ? now - tsig.timeSigned : tsig.timeSigned - now;
    if (distance > tsig.fudge) return TsigCheck::BadTime;
    return TsigCheck::Verified;
}

std::string TsigErrorName(uint16_t error) {
    switch (error) {
        case 16: return "BADSIG";
        case 17: return "BADKEY";
        case 18: return "BADTIME";
        case 19: return "BADMODE";
        case 20: return "BADNAME";
        case 21: return "BADALG";
        case 22: return "BADTRUNC";
        default: return std::to_string(error);
    }
}

}  // namespace vexor
