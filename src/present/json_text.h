#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor {

// JSON written straight into a text, member after member, with no tree between: the text of a
// document is exactly what nlohmann/json's compact dump gives for the same members in the same
// order (strings escaped as it escapes them, text that is not UTF-8 replaced as it replaces it),
// for the documents printed for every reply.
class JsonText {
public:
    explicit JsonText(std::string& out) : out_(out) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // A member's name; its value follows.
    void Key(std::string_view name) {
        Separate();
        AppendString(out_, name);
        out_ += ':';
        afterKey_ = true;
    }
    void String(std::string_view text) {
        Separate();
        AppendString(out_, text);
    }
    void Number(uint64_t value);
    void Bool(bool value) {
        Separate();
        out_ += value ? "true" : "false";
    }
    // A value written by the caller into Out() (after Separate()).
    void Separate() {
        if (afterKey_) afterKey_ = false;
        else if (!first_) out_ += ',';
        first_ = false;
    }
    std::string& Out() { return out_; }

    // Where the text stands, to go back to (a member that turns out not to be written).
    struct Mark {
        size_t size;
        bool first;
    };
    Mark GetMark() const { return Mark{out_.size(), first_}; }
    void Restore(const Mark& m) {
        out_.resize(m.size);
        first_ = m.first;
        afterKey_ = false;
    }

    // A JSON string of the text: escaped, in quotes.
    static void AppendString(std::string& out, std::string_view text);

private:
    void Open(char c) {
        Separate();
        out_ += c;
        first_ = true;
    }
    void Close(char c) {
        out_ += c;
        first_ = false;
        afterKey_ = false;
    }

    std::string& out_;
    bool first_ = true;
    bool afterKey_ = false;
};

}  // namespace vexor
