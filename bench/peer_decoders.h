#pragma once
#include <cstddef>
#include <cstdint>

namespace vexor::bench {

// Each peer decodes a whole reply and prints every record as text, the way its own tools do.
// The result is the length of the text (so the work cannot be optimised away), 0 on failure.

// ldns: ldns_wire2pkt, then ldns_pkt2str of the whole packet.
size_t LdnsDecodeAndPrint(const uint8_t* wire, size_t length);

// libknot: knot_pkt_parse, then knot_rrset_txt_dump of each record of the three sections into
// one reused buffer. The packet reads the wire in place, so it must stay writable and unshared.
class KnotPrinter {
public:
    KnotPrinter();
    ~KnotPrinter();
    KnotPrinter(const KnotPrinter&) = delete;
    KnotPrinter& operator=(const KnotPrinter&) = delete;

    size_t DecodeAndPrint(uint8_t* wire, size_t length);

private:
    char* text_ = nullptr;
    size_t size_ = 0;
};

}  // namespace vexor::bench
