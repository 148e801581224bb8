#pragma once
#include <string>

#include "query/comparison.h"

namespace vexor {

// A comparison as one JSON document (no line feed): the question; each server with its transport,
// status ("answered", "timeout", "error", "aborted"), why it failed, response code, milliseconds
// (the median of its samples), samples, answer records (RFC 8427 objects) and group; and the
// groups, each with its servers and the answer records they hold. Received text that is not
// UTF-8 comes out as U+FFFD.
std::string ComparisonAsJson(const Comparison& comparison);

}  // namespace vexor
