#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vexor {

// Random-access reader over the received bytes of one message. Every read is checked against
// the received length: a read that does not fit yields zeros and sets a sticky failure, so a
// caller can read a whole structure and test once at the end.
class WireReader {
public:
    WireReader(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }

    bool Has(size_t pos, size_t count) const { return pos <= size_ && count <= size_ - pos; }

    uint8_t U8(size_t pos) {
        if (pos < size_) return data_[pos];
        failed_ = true;
        return 0;
    }
    uint16_t U16(size_t pos) {
        if (!Has(pos, 2)) {
            failed_ = true;
            return 0;
        }
        return static_cast<uint16_t>(data_[pos] << 8 | data_[pos + 1]);
    }
    uint32_t U32(size_t pos) {
        if (!Has(pos, 4)) {
            failed_ = true;
            return 0;
        }
        return static_cast<uint32_t>(data_[pos]) << 24 | static_cast<uint32_t>(data_[pos + 1]) << 16 |
               static_cast<uint32_t>(data_[pos + 2]) << 8 | data_[pos + 3];
    }
    // Copies count bytes; the part beyond the received bytes is zero-filled and fails the reader.
    void Copy(size_t pos, size_t count, uint8_t* out) {
        size_t avail = 0;
        if (pos < size_) avail = size_ - pos < count ? size_ - pos : count;
        if (avail > 0) std::memcpy(out, data_ + pos, avail);
        if (avail < count) {
            std::memset(out + avail, 0, count - avail);
            failed_ = true;
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool failed_ = false;
};

}  // namespace vexor
