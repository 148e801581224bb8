#pragma once
#include <ctime>
#include <span>
#include <string>
#include <string_view>

namespace vexor {

// "2026-12-16T22:40:05+01:00": the moment in ISO 8601 as seen `utcOffsetSeconds` east of UTC,
// with that offset.
std::string IsoDateTime(std::time_t when, long utcOffsetSeconds);
// The offset of the machine's time zone from UTC at that moment, in seconds east.
long LocalUtcOffset(std::time_t when);

// The first line of a saved report, with its line feed: "Vexor 1.2.3, <local ISO date and
// time>, servers: a, b" ("servers: none" when no server was asked).
std::string ReportHeaderLine(std::string_view version, std::time_t when, long utcOffsetSeconds,
                             std::span<const std::string> servers);

}  // namespace vexor
