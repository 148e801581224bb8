#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vexor {

// Builds one query message with one question per type code, all for `name` (UTF-16; sent as
// UTF-8). The first question holds the encoded name, later ones point back at it.
// No message (nullopt) when `types` is empty or the name cannot go on the wire (an empty label,
// a label over 63 bytes, more than 255 bytes in wire form), or when the questions are more than
// the header can count or the message would pass 65,535 bytes.
std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion);
// Why BuildQueryMessage made no message.
enum class QueryProblem { None, NoQuestion, TooManyQuestions, EmptyLabel, LabelTooLong, NameTooLong, TooLong };
// What an error row says after ": ", such as "a label is longer than 63 bytes"; "" for None.
const char* QueryProblemText(QueryProblem problem);
struct BuiltQuery {
    std::vector<uint8_t> message;  // empty unless problem is None
    QueryProblem problem = QueryProblem::None;
};
// BuildQuery that says why it made no message.
BuiltQuery BuildQueryMessage(std::u16string_view name, std::span<const uint16_t> types, bool recursion, uint16_t id);

// A message ID from the system's random source: a spoofer has to guess it as well as the port.
uint16_t RandomMessageId();
// The same with a given message ID (the form above takes one from RandomMessageId).
std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion, uint16_t id);

}  // namespace vexor
