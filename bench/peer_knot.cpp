#include <cstdlib>

extern "C" {
#include <libknot/libknot.h>
}

#include "peer_decoders.h"

namespace vexor::bench {

// The dump grows the buffer by doubling, so it must start with some room.
KnotPrinter::KnotPrinter() : text_(static_cast<char*>(std::malloc(4096))), size_(text_ != nullptr ? 4096 : 0) {}

KnotPrinter::~KnotPrinter() { std::free(text_); }

size_t KnotPrinter::DecodeAndPrint(uint8_t* wire, size_t length) {
    if (text_ == nullptr || length > UINT16_MAX) return 0;
    knot_pkt_t* pkt = knot_pkt_new(wire, static_cast<uint16_t>(length), nullptr);
    if (pkt == nullptr) return 0;
    size_t printed = 0;
    bool ok = knot_pkt_parse(pkt, 0) == KNOT_EOK;
    for (int id = KNOT_ANSWER; ok && id <= KNOT_ADDITIONAL; ++id) {
        const knot_pktsection_t* section = knot_pkt_section(pkt, static_cast<knot_section_t>(id));
        for (uint16_t i = 0; ok && i < section->count; ++i) {
            const int n = knot_rrset_txt_dump(knot_pkt_rr(section, i), &text_, &size_, &KNOT_DUMP_STYLE_DEFAULT);
            ok = n >= 0;
            if (ok) printed += static_cast<size_t>(n);
        }
    }
    knot_pkt_free(pkt);
    return ok ? printed : 0;
}

}  // namespace vexor::bench
