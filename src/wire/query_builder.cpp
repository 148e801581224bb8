#include "wire/query_builder.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>

#include "wire/name_encoding.h"
#include "wire/wire_writer.h"
#include "text/text_encoding.h"

namespace vexor {

namespace {
constexpr size_t kHeaderSize = 12;
constexpr size_t kQuestionName = kHeaderSize;  // where later questions point back to
}  // namespace

uint16_t RandomMessageId() {
    uint16_t id = 0;
    ssize_t n = -1;
    do {
        n = getrandom(&id, sizeof id, 0);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof id)) return id;
    // No random source at all (never on a kernel this program supports): the clock, as a last resort.
    const auto ns = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<uint16_t>(ns ^ (ns >> 16) ^ (ns >> 32));
}

std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion) {
    return BuildQuery(name, types, recursion, RandomMessageId());
}

const char* QueryProblemText(QueryProblem problem) {
    switch (problem) {
        case QueryProblem::None: return "";
        case QueryProblem::NoQuestion: return "no record type is asked for";
        case QueryProblem::TooManyQuestions: return "more than 65535 questions";
        case QueryProblem::EmptyLabel: return NameProblemText(NameProblem::EmptyLabel);
        case QueryProblem::LabelTooLong: return NameProblemText(NameProblem::LabelTooLong);
        case QueryProblem::NameTooLong: return NameProblemText(NameProblem::NameTooLong);
        case QueryProblem::TooLong: return "the message is longer than 65535 bytes";
        case QueryProblem::BadEscape: return NameProblemText(NameProblem::BadEscape);
    }
    return "";
}

std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion, uint16_t id) {
    return BuildQuery(name, types, recursion, id, 1);
}

std::optional<std::vector<uint8_t>> BuildQuery(std::u16string_view name, std::span<const uint16_t> types,
                                               bool recursion, uint16_t id, uint16_t klass) {
    BuiltQuery built = BuildQueryMessage(name, types, recursion, id, klass);
    if (built.problem != QueryProblem::None) return std::nullopt;
    return std::move(built.message);
}

BuiltQuery BuildQueryMessage(std::u16string_view name, std::span<const uint16_t> types, bool recursion, uint16_t id,
                             uint16_t klass) {
    BuiltQuery built;
    // QDCOUNT counts the questions.
    if (types.empty() || types.size() > 0xFFFF) {
        built.problem = types.empty() ? QueryProblem::NoQuestion : QueryProblem::TooManyQuestions;
        return built;
    }
    const std::string narrow = Utf16ToUtf8(name);

    std::vector<uint8_t>& msg = built.message;
    WireWriter w(msg);
    // The whole message in one allocation: the name takes at most 255 bytes.
    w.Reserve(kHeaderSize + 255 + 4 + 6 * (types.size() - 1));
    w.U16(id);
    w.U8(recursion ? 0x01 : 0x00);  // RD; a query sets no other flag
    w.U8(0);
    w.U16(static_cast<uint16_t>(types.size()));
    w.U16(0);  // ANCOUNT
    w.U16(0);  // NSCOUNT
    w.U16(0);  // ARCOUNT
    for (size_t i = 0; i < types.size(); ++i) {
        // A name the wire cannot carry fails the writer: refused rather than cut or sent
        // malformed, as it would ask for another name.
        if (i == 0) w.Name(narrow);
        else w.Pointer(kQuestionName);
        w.U16(types[i]);
        w.U16(klass);
    }
    if (w.Failed()) {
        // Only now is the reason looked for: a name the wire cannot carry, else the length.
        switch (NameEncodingProblem(narrow)) {
            case NameProblem::EmptyLabel: built.problem = QueryProblem::EmptyLabel; break;
            case NameProblem::LabelTooLong: built.problem = QueryProblem::LabelTooLong; break;
            case NameProblem::NameTooLong: built.problem = QueryProblem::NameTooLong; break;
            case NameProblem::BadEscape: built.problem = QueryProblem::BadEscape; break;
            case NameProblem::None: built.problem = QueryProblem::TooLong; break;
        }
        msg.clear();
    }
    return built;
}

bool AppendIxfrSoa(std::vector<uint8_t>& message, uint32_t serial, uint16_t klass) {
    // One question, nothing after it yet: the record goes right behind the question.
    if (message.size() < kHeaderSize || message[4] != 0 || message[5] != 1 || message[6] != 0 || message[7] != 0 ||
        message[8] != 0 || message[9] != 0 || message[10] != 0 || message[11] != 0)
        return false;
    if (message.size() + 2 + 10 + 22 > 0xFFFF) return false;
    WireWriter w(message);
    w.Pointer(kQuestionName);
    w.U16(6);  // SOA
    w.U16(klass);
    w.U32(0);   // TTL
    w.U16(22);  // RDLENGTH: two root names and five numbers
    w.U8(0);    // MNAME: only the serial counts
    w.U8(0);    // RNAME
    w.U32(serial);
    for (int i = 0; i < 4; ++i) w.U32(0);
    if (w.Failed()) return false;
    message[9] = 1;  // NSCOUNT
    return true;
}

}  // namespace vexor
