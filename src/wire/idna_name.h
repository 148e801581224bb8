#pragma once
#include <string>
#include <string_view>

namespace vexor {

// A typed name made ready for the wire. A name with only ASCII characters is kept exactly as
// typed; any other is converted to its A-label form (IDNA2008 with the UTS #46 non-transitional
// mapping), or `problem` says why it cannot be. The name is in presentation form: a label that
// holds an escape ("\.", "\DDD") says its bytes itself and is kept as typed.
struct AsciiName {
    bool ok = true;
    std::u16string name;     // what to send
    std::u16string problem;  // the library's reason, when !ok
};
AsciiName ToAsciiName(std::u16string_view typed);

// Appends " (" Unicode form ")" after a received name whose A-labels ("xn--") decode to valid
// IDNA2008 labels; appends nothing for any other name. Names longer than a wire name allows,
// or with characters other than letters, digits, '-', '_' and '.', are left alone.
void AppendUnicodeForm(std::u16string& out, std::u16string_view name);
// The same for name text in UTF-8, to a UTF-8 text.
class Utf8Text;
void AppendUnicodeForm(Utf8Text& out, std::string_view name);

}  // namespace vexor
