// libFuzzer target for a typed name, from the bytes of an argument to the rows and the wire.
// Input: the bytes of the name. The path: argument bytes -> name text -> the title's text, the
// IDNA step, the query message -> the name as the program prints it -> that text typed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "output/markup_layout.h"
#include "wire/idna_name.h"
#include "wire/name_decoding.h"
#include "wire/name_text.h"
#include "wire/presentation_text.h"
#include "wire/query_builder.h"

namespace {

constexpr size_t kHeader = 12;

// The text is one cell of plain text: no control character, no tag, no line feed.
void CheckShownText(std::u16string_view text) {
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) std::abort();
    const std::vector<vexor::MarkupCell> cells = vexor::LayoutMarkup(text);
    if (text.empty() ? !cells.empty() : cells.size() != 1 || cells[0].text != text) std::abort();
}

// The question name of a message built by BuildQueryMessage, as its wire bytes.
std::vector<uint8_t> QuestionName(const std::vector<uint8_t>& message) {
    return std::vector<uint8_t>(message.begin() + kHeader, message.end() - 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    const std::u16string typed = vexor::NameTextFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckShownText(vexor::TypedNameText(typed));

    const vexor::AsciiName ascii = vexor::ToAsciiName(typed);
    if (!ascii.ok) return 0;
    const std::vector<uint16_t> types = {1};
    const vexor::BuiltQuery built = vexor::BuildQueryMessage(ascii.name, types, true, 1);
    if (built.problem != vexor::QueryProblem::None) return 0;
    const std::vector<uint8_t> wire = QuestionName(built.message);

    // The name as the program prints a received one; typed back, it asks for the same labels.
    char16_t printed[vexor::kNameChars];
    size_t chars = 0;
    vexor::WireReader reader(built.message.data(), built.message.size());
    vexor::DecodeName(reader, kHeader, printed, vexor::kNameChars, &chars);
    if (reader.Failed()) std::abort();
    const std::u16string_view again(printed, chars);
    CheckShownText(again);
    const vexor::BuiltQuery rebuilt = vexor::BuildQueryMessage(again, types, true, 1);
    if (rebuilt.problem != vexor::QueryProblem::None || QuestionName(rebuilt.message) != wire) std::abort();
    return 0;
}
