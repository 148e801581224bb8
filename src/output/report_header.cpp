/*
 * Builds the opening line of a saved report from a version, a moment and a list of servers.
 * IsoDateTime takes the zone offset as an argument, so its text depends only on what is passed in;
 * LocalUtcOffset alone consults the machine's time zone.
 */
#include "output/report_header.h"

#include <cstdio>

namespace vexor {

std::string IsoDateTime(std::time_t when, long utcOffsetSeconds) {
    // The local wall clock is UTC moved by the offset; gmtime then reads it without the zone.
    const std::time_t local = when + static_cast<std::time_t>(utcOffsetSeconds);
    std::tm t{};
    gmtime_r(&local, &t);
    // The sign is printed on its own, so hours and minutes come from the magnitude: -12600 gives 3
    // and 30, hence "-03:30".
    const long offset = utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, utcOffsetSeconds < 0 ? '-' : '+', offset / 3600,
                  offset / 60 % 60);
    return text;
}

long LocalUtcOffset(std::time_t when) {
    std::tm t{};
    // A moment that cannot be converted counts as UTC.
    if (localtime_r(&when, &t) == nullptr) return 0;
    return t.tm_gmtoff;
}

std::string ReportHeaderLine(std::string_view version, std::time_t when, long utcOffsetSeconds,
                             std::span<const std::string> servers) {
    std::string line = "Vexor ";
    line += version;
    line += ", ";
    line += IsoDateTime(when, utcOffsetSeconds);
    line += ", servers: ";
    if (servers.empty()) line += "none";
    for (size_t i = 0; i < servers.size(); ++i) {
        if (i > 0) line += ", ";
        line += servers[i];
    }
    line += '\n';
    return line;
}

}  // namespace vexor
