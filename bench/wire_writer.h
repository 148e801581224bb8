#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vexor::bench {

// Writes DNS wire bytes for the benchmark replies. Names are compressed the way servers do it:
// a suffix written before is replaced by a pointer to it.
class WireWriter {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v >> 8));
        U8(static_cast<uint8_t>(v));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v >> 16));
        U16(static_cast<uint16_t>(v));
    }
    void Bytes(const std::vector<uint8_t>& v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }

    // A dotted name ("a.b.c", no final dot needed). Without `compress` the labels are written in
    // full (as RRSIG's signer must be), though later names may still point at them.
    void Name(std::string_view dotted, bool compress = true) {
        if (!dotted.empty() && dotted.back() == '.') dotted.remove_suffix(1);
        while (!dotted.empty()) {
            const std::string suffix(dotted);
            if (auto it = known_.find(suffix); compress && it != known_.end()) {
                U16(static_cast<uint16_t>(0xC000 | it->second));
                return;
            }
            if (bytes_.size() < 0x4000) known_.emplace(suffix, static_cast<uint16_t>(bytes_.size()));
            const size_t dot = dotted.find('.');
            const std::string_view label = dotted.substr(0, dot);
            U8(static_cast<uint8_t>(label.size()));
            bytes_.insert(bytes_.end(), label.begin(), label.end());
            dotted = dot == std::string_view::npos ? std::string_view() : dotted.substr(dot + 1);
        }
        U8(0);  // the root label
    }

    // A character-string: one length byte, then the bytes.
    void CharString(std::string_view s) {
        U8(static_cast<uint8_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }

    // Owner, TYPE, CLASS (IN), TTL and a place-holder RDLENGTH; EndRecord fills it in.
    size_t BeginRecord(std::string_view owner, uint16_t type, uint32_t ttl) {
        Name(owner);
        U16(type);
        U16(1);  // CLASS IN
        U32(ttl);
        const size_t at = bytes_.size();
        U16(0);  // RDLENGTH, set by EndRecord
        return at;
    }
    void EndRecord(size_t rdlengthAt) {
        const size_t length = bytes_.size() - rdlengthAt - 2;
        bytes_[rdlengthAt] = static_cast<uint8_t>(length >> 8);
        bytes_[rdlengthAt + 1] = static_cast<uint8_t>(length);
    }

    const std::vector<uint8_t>& Wire() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::map<std::string, uint16_t> known_;  // name suffix -> its offset
};

}  // namespace vexor::bench
