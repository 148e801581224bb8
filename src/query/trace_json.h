#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "query/trace_walk.h"

namespace vexor {

// One trace as one JSON document (no line feed): {"question", "steps", "answer", "zones",
// "milliseconds", "notAnswering"}. Each step says its zone, server (address and name), transport,
// time, kind ("referral", "answer", "error", "no answer"), a referral's child zone and servers,
// why it gave no answer or stopped, and the reply as the RFC 8427 object of the reply documents;
// "answer" is the final answer's object, or null.
std::string TraceAsJson(const TraceResult& trace, uint16_t klass);

}  // namespace vexor
