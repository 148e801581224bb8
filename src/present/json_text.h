#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "text/utf8_text.h"

namespace vexor {

// Upper-case hex of bytes[0, n) written at p (room for 2n characters); returns the position after.
char* WriteHex(char* p, const uint8_t* bytes, size_t n);

// JSON written straight into a text, member after member, with no tree between: the text of a
// document is exactly what nlohmann/json's compact dump gives for the same members in the same
// order (strings escaped as it escapes them, text that is not UTF-8 replaced as it replaces it),
// for the documents printed for every reply. A document is hundreds of small pieces: they are
// written through a pointer into room made beforehand, and the text reaches `out` (appended to
// it) when Finish is called.
class JsonText {
public:
    // Appends to `out`; `expected` is room made at once (a guess at the document's length).
    explicit JsonText(std::string& out, size_t expected = 0) : out_(out), start_(out.size()), length_(out.size()) {
        if (expected > 0) out_.resize(start_ + expected);
    }
    ~JsonText() { out_.resize(length_); }
    JsonText(const JsonText&) = delete;
    JsonText& operator=(const JsonText&) = delete;

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // A member's name; its value follows. Names are the program's own (letters, digits, '-'):
    // they need no escapes.
    template <size_t N>
    void Key(const char (&name)[N]) {
        // A literal: its length is known here, so the copy is a store or two.
        char* p = Room(N + 3);
        if (!afterKey_ && !first_) *p++ = ',';
        *p++ = '"';
        std::memcpy(p, name, N - 1);
        p += N - 1;
        *p++ = '"';
        *p++ = ':';
        length_ = static_cast<size_t>(p - out_.data());
        first_ = false;
        afterKey_ = true;
    }
    void Key(std::string_view name) {
        char* p = Room(name.size() + 4);
        if (!afterKey_ && !first_) *p++ = ',';
        *p++ = '"';
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        *p++ = '"';
        *p++ = ':';
        length_ = static_cast<size_t>(p - out_.data());
        first_ = false;
        afterKey_ = true;
    }
    // A string value; returns where it begins (its opening quote).
    size_t String(std::string_view text);
    void Number(uint64_t value) {
        Separate();
        if (value < 10) {  // most numbers of a document: counts, flags, small codes
            *Room(1) = static_cast<char>('0' + value);
            ++length_;
            return;
        }
        LongNumber(value);
    }
    void Bool(bool value) {
        Separate();
        if (value) Append("true", 4);
        else Append("false", 5);
    }
    // A string this document holds already at [at, at + n), quotes included (a name written
    // before): copied, with no second escape scan.
    void CopyOfString(size_t at, size_t n) {
        Separate();
        char* p = Room(n);
        std::memcpy(p, out_.data() + at, n);
        length_ += n;
    }
    // Where the next character goes: with CopyOfString, for a caller that keeps where a value went.
    size_t Length() const { return length_; }

    // Members written by the caller straight into the room, for runs whose text it knows (a
    // record's fixed members, the header's): Run(n) gives room for n characters after the comma a
    // next member needs; EndRun(p) ends the run at p, within that room, `afterKey` when the run
    // ends with a member's name whose value follows.
    char* Run(size_t n) {
        char* p = Room(n + 1);
        if (!afterKey_ && !first_) *p++ = ',';
        return p;
    }
    void EndRun(const char* end, bool afterKey) {
        length_ = static_cast<size_t>(end - out_.data());
        first_ = false;
        afterKey_ = afterKey;
    }
    // A string value written by `write(Utf8Text&)`: the text is written in place, in the room
    // of the document after its opening quote, then escaped there.
    template <typename Write>
    void StringWrittenBy(Write&& write) {
        Separate();
        *Room(1) = '"';
        const size_t at = ++length_;
        {
            Utf8Text text(out_, length_, Utf8Text::InRoom{});
            write(text);
            length_ = text.size();
        }
        EndStringInPlace(at);
    }
    // Upper-case hex of the bytes, as a JSON string.
    void Hex(const uint8_t* bytes, size_t n) {
        Separate();
        char* p = Room(n * 2 + 2);
        *p++ = '"';
        p = WriteHex(p, bytes, n);
        *p++ = '"';
        length_ = static_cast<size_t>(p - out_.data());
    }

    // Where the text stands, to go back to (a member that turns out not to be written).
    struct Mark {
        size_t length;
        bool first;
    };
    Mark GetMark() const { return Mark{length_, first_}; }
    Mark Start() const { return Mark{start_, true}; }
    void Restore(const Mark& m) {
        length_ = m.length;
        first_ = m.first;
        afterKey_ = false;
    }
    // Cuts `out` to what was written (it holds room beyond until then).
    void Finish() { out_.resize(length_); }

private:
    void Separate() {
        if (afterKey_) {
            afterKey_ = false;
        } else if (!first_) {
            *Room(1) = ',';
            ++length_;
        }
        first_ = false;
    }
    // Room for n more characters at the end; the caller sets length_ after writing.
    char* Room(size_t n) {
        if (out_.size() - length_ < n) Grow(n);
        return out_.data() + length_;
    }
    void Grow(size_t n);
    void LongNumber(uint64_t value);
    void Append(const char* p, size_t n) {
        std::memcpy(Room(n), p, n);
        length_ += n;
    }
    void Open(char c) {
        Separate();
        *Room(1) = c;
        ++length_;
        first_ = true;
    }
    void Close(char c) {
        *Room(1) = c;
        ++length_;
        first_ = false;
        afterKey_ = false;
    }
    void EscapedString(std::string_view text, size_t plain);
    // Makes the text from `at` to the end, after an opening quote, a JSON string.
    void EndStringInPlace(size_t at);
    void EscapeFromCopy(size_t at);

    std::string& out_;  // [0, length_) written, the rest room
    size_t start_;
    size_t length_;
    bool first_ = true;
    bool afterKey_ = false;
};

}  // namespace vexor
