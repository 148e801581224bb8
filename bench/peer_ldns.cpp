#include <cstdlib>
#include <cstring>

#include <ldns/ldns.h>

#include "peer_decoders.h"

namespace vexor::bench {

size_t LdnsDecodeAndPrint(const uint8_t* wire, size_t length) {
    ldns_pkt* pkt = nullptr;
    if (ldns_wire2pkt(&pkt, wire, length) != LDNS_STATUS_OK) return 0;
    char* text = ldns_pkt2str(pkt);
    const size_t printed = text != nullptr ? std::strlen(text) : 0;
    std::free(text);
    ldns_pkt_free(pkt);
    return printed;
}

}  // namespace vexor::bench
