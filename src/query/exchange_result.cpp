#include "query/exchange_result.h"

namespace vexor {

const char* TransportName(TransportKind kind) {
    switch (kind) {
        case TransportKind::Udp: return "udp";
        case TransportKind::Tcp: return "tcp";
    }
    return "udp";
}

}  // namespace vexor
