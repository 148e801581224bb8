/*
 * Maps a transport kind to its fixed texts; both functions return string literals, so callers
 * never free them.
 */
#include "query/exchange_result.h"

namespace vexor {

const char* TransportName(TransportKind kind) {
    switch (kind) {
        case TransportKind::Udp: return "udp";
        case TransportKind::Tcp: return "tcp";
        case TransportKind::Tls: return "tls";
        case TransportKind::Https: return "https";
    }
    // Reached only by a value outside the four kinds.
    return "udp";
}

const char* TransportLabel(TransportKind kind) {
    switch (kind) {
        case TransportKind::Udp: return "UDP";
        case TransportKind::Tcp: return "TCP";
        case TransportKind::Tls: return "TLS";
        case TransportKind::Https: return "HTTPS";
    }
    return "UDP";
}

}  // namespace vexor
