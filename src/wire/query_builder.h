#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vexor {

// Builds one query message with one question per type code, all for `name` (UTF-16 in
// presentation form: "\." is a dot inside a label, "\DDD" a byte; sent as UTF-8). The first question holds the encoded name, later ones point back at it.
// No message (nullopt) when `types` is empty or the name cannot go on the wire (an empty label,
// a label over 63 bytes, more than 255 bytes in wire form, a bad escape), or when the questions are more than
// the header can count or the message would pass 65,535 bytes.
std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion);
// Why BuildQueryMessage made no message.
enum class QueryProblem { None, NoQuestion, TooManyQuestions, EmptyLabel, LabelTooLong, NameTooLong, TooLong, BadEscape };
// What an error row says after ": ", such as "a label is longer than 63 bytes"; "" for None.
const char* QueryProblemText(QueryProblem problem);
struct BuiltQuery {
    std::vector<uint8_t> message;  // empty unless problem is None
    QueryProblem problem = QueryProblem::None;
};
// BuildQuery that says why it made no message.
// `klass`: the questions' class (1: IN, 3: CH, ...).
BuiltQuery BuildQueryMessage(std::u16string_view name, std::span<const uint16_t> types, bool recursion, uint16_t id,
                             uint16_t klass = 1);

// A message ID from the system's random source: a spoofer has to guess it as well as the port.
uint16_t RandomMessageId();
// The same with a given message ID (the form above takes one from RandomMessageId).
std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion, uint16_t id);
// The same with the questions' class (1: IN, 3: CH, ...).
std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion, uint16_t id, uint16_t klass);

// Makes a query built above an IXFR request (RFC 1995): the SOA record that says which version of
// the zone the asker has, `serial`, in the authority section, owned by the question's name.
// False, with the message unchanged, when it does not hold one question or is too long.
bool AppendIxfrSoa(std::vector<uint8_t>& message, uint32_t serial, uint16_t klass);

}  // namespace vexor
