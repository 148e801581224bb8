#include "wire/wire_writer.h"

#include "wire/name_encoding.h"
#include "wire/name_text.h"

namespace vexor {

void WireWriter::Name(std::string_view name) {
    if (const size_t zero = name.find('\0'); zero != std::string_view::npos) name = name.substr(0, zero);
    if (HasNameEscape(name)) {
        // Presentation form: "\." is a dot inside a label, "\DDD" a byte.
        const NameLabels text = ReadNameText(name);
        if (LabelsProblem(text) != NameProblem::None) {
            failed_ = true;
            return;
        }
        size_t bytes = 1;
        for (const std::string& label : text.labels) bytes += 1 + label.size();
        if (!Fits(bytes)) return;
        for (const std::string& label : text.labels) {
            out_.push_back(static_cast<uint8_t>(label.size()));
            out_.insert(out_.end(), label.begin(), label.end());
        }
        out_.push_back(0);
        return;
    }
    if (!NameEncodable(name)) {
        failed_ = true;
        return;
    }
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    // A length byte for each label where the dots were, one before the first, and the root's zero.
    if (!Fits(name.empty() ? 1 : name.size() + 2)) return;
    while (!name.empty()) {
        const size_t dot = name.find('.');
        const std::string_view label = name.substr(0, dot);
        out_.push_back(static_cast<uint8_t>(label.size()));
        out_.insert(out_.end(), label.begin(), label.end());
        name = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    }
    out_.push_back(0);
}

}  // namespace vexor
