#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vexor {

// The longest message the program writes: what a TCP length prefix can carry.
inline constexpr size_t kMaxMessageBytes = 65535;

// Appends the bytes of a message to a buffer, the counterpart of WireReader. Every write is
// checked against the bound on the buffer's size: one that would pass it writes nothing and sets
// a sticky failure, so a caller can write a whole structure and test once at the end.
class WireWriter {
public:
    // Writes after what `out` holds; `out` never grows past `bound` bytes.
    explicit WireWriter(std::vector<uint8_t>& out, size_t bound = kMaxMessageBytes) : out_(out), bound_(bound) {}

    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }
    // The buffer's size: the position the next write goes to.
    size_t Size() const { return out_.size(); }
    // Room for `count` more bytes (as far as the bound goes), taken in one allocation.
    void Reserve(size_t count) {
        if (out_.size() >= bound_) return;
        out_.reserve(out_.size() + (count < bound_ - out_.size() ? count : bound_ - out_.size()));
    }

    void U8(uint8_t v) {
        if (Fits(1)) out_.push_back(v);
    }
    void U16(uint16_t v) {
        const uint8_t bytes[] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        Bytes(bytes);
    }
    void U32(uint32_t v) {
        const uint8_t bytes[] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                 static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        Bytes(bytes);
    }
    void Bytes(std::span<const uint8_t> bytes) {
        if (Fits(bytes.size())) out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    // `name` (8-bit, up to its first zero byte, dot-separated; "" and "." are the root) as
    // uncompressed labels and the root's zero. Fails, writing nothing, on a name the wire cannot
    // carry (see NameEncodable): nothing is cut or lower-cased.
    void Name(std::string_view name);
    // A compression pointer to the name at `offset` (below 0x4000).
    void Pointer(size_t offset) {
        if (offset >= 0x4000) {
            failed_ = true;
            return;
        }
        U16(static_cast<uint16_t>(0xC000 | offset));
    }
    // Overwrites two bytes already written at `position` (a count in the header); after a failed
    // write, nothing.
    void SetU16(size_t position, uint16_t v) {
        if (failed_) return;
        if (position > out_.size() || out_.size() - position < 2) {
            failed_ = true;
            return;
        }
        out_[position] = static_cast<uint8_t>(v >> 8);
        out_[position + 1] = static_cast<uint8_t>(v);
    }

private:
    bool Fits(size_t count) {
        if (failed_ || out_.size() > bound_ || count > bound_ - out_.size()) {
            failed_ = true;
            return false;
        }
        return true;
    }

    std::vector<uint8_t>& out_;
    size_t bound_;
    bool failed_ = false;
};

}  // namespace vexor
