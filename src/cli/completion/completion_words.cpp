// Writes vexor-query's bash completion at build time: the template with @RECORD_TYPES@ replaced
// by the types that can be asked for, from the table of record types, so the completion offers
// what the program takes.
//   completion_words TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "wire/record_types.h"

namespace {

constexpr std::string_view kPlaceholder = "@RECORD_TYPES@";

// The zone files' spelling (TXT) where the registry has one, else the report's mnemonic: both
// are taken on the command line, one word per type is offered.
std::string Word(const vexor::RecordType& type) {
    if (!type.zoneName.empty()) return std::string(type.zoneName);
    std::string word;
    for (char16_t c : type.mnemonic) word.push_back(static_cast<char>(c));
    return word;
}

// The words go inside single quotes in the script.
bool PlainWord(std::string_view word) {
    if (word.empty()) return false;
    for (char c : word)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: completion_words TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << "completion_words: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string script = text.str();
    const size_t at = script.find(kPlaceholder);
    if (at == std::string::npos || script.find(kPlaceholder, at + 1) != std::string::npos) {
        std::cerr << "completion_words: " << argv[1] << " must hold " << kPlaceholder << " once\n";
        return 1;
    }

    std::string words;
    for (const vexor::RecordType& type : vexor::RecordTypes()) {
        if (!type.Queryable()) continue;
        const std::string word = Word(type);
        if (!PlainWord(word)) {
            std::cerr << "completion_words: type " << type.code << " has no plain spelling\n";
            return 1;
        }
        words += (words.empty() ? "" : " ") + word;
    }
    script.replace(at, kPlaceholder.size(), words);

    // Written whole to a new file, then put in place: a build stopped half-way leaves no torn file.
    const std::string temporary = std::string(argv[2]) + ".new";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << script;
    out.close();
    if (!out || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << "completion_words: cannot write " << argv[2] << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
