#include "output/output_log.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexor {

std::mutex& OutputLock() {
    static std::mutex lock;
    return lock;
}

int OutputLog::AddOutputArgs(LogKind kind, const char16_t* format, std::span<const FormatArg> args) {
    if (format == nullptr) return AddText(kind, std::u16string_view(), 0);
    std::u16string_view fmt(format);
    int32_t indent = 0;
    while (static_cast<size_t>(indent) < fmt.size() && fmt[indent] == u'\t') ++indent;
    std::u16string text;
    FormatAppend(text, fmt, args);
    return AddText(kind, text, indent);
}

namespace {

// The first line feed in [p, end), or end. Reports arrive as long texts with few line feeds, so
// the scan looks at eight characters at a time where it can.
const char16_t* FindLineFeed(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    // Thirty-two characters per test while no line feed is among them, then eight at a time.
    auto at = [&](int k) { return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + k), lf); };
    while (end - p >= 32) {
        const __m128i any = _mm_or_si128(_mm_or_si128(at(0), at(1)), _mm_or_si128(at(2), at(3)));
        if (_mm_movemask_epi8(any) != 0) break;
        p += 32;
    }
    while (end - p >= 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, lf));
        if (mask != 0) return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
        p += 8;
    }
#endif
    while (p != end && *p != u'\n') ++p;
    return p;
}

}  // namespace

void OutputLog::AppendLocked(LogKind kind, std::u16string_view text, int32_t indent) {
    const size_t base = text_.size();
    text_.insert(text_.end(), text.begin(), text.end());
    const char16_t* begin = text.data();
    const char16_t* const end = begin + text.size();
    const char16_t* start = begin;
    while (true) {
        const char16_t* p = FindLineFeed(start, end);
        rows_.push_back(StoredRow{base + static_cast<size_t>(start - begin), static_cast<uint32_t>(p - start), kind,
                                  indent});
        if (p == end) break;
        start = p + 1;
    }
}

int OutputLog::AddText(LogKind kind, std::u16string_view text, int32_t indent) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int first = static_cast<int>(rows_.size());
    AppendLocked(kind, text, indent);
    if (batchDepth_ == 0) NotifyPendingLocked();
    return first;
}

int OutputLog::AddParts(std::span<const OutputPart> parts) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int first = static_cast<int>(rows_.size());
    for (const OutputPart& part : parts) AppendLocked(part.kind, part.text, part.indent);
    if (batchDepth_ == 0) NotifyPendingLocked();
    return first;
}

void OutputLog::NotifyPendingLocked() {
    if (notified_ >= rows_.size()) return;
    if (!listeners_.empty()) {
        views_.clear();
        for (size_t i = notified_; i < rows_.size(); ++i) views_.push_back(ViewLocked(i));
        for (OutputListener* l : listeners_) l->RowsAppended(static_cast<int>(notified_), views_);
    }
    notified_ = rows_.size();
}

void OutputLog::BeginBatch() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++batchDepth_;
}

void OutputLog::EndBatch() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (batchDepth_ > 0) --batchDepth_;
    if (batchDepth_ == 0) NotifyPendingLocked();
}

void OutputLog::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    rows_.clear();
    text_.clear();
    // Keep the storage for the next query unless a flood made it large.
    if (text_.capacity() > (size_t{4} << 20)) text_.shrink_to_fit();
    if (rows_.capacity() > (size_t{1} << 16)) rows_.shrink_to_fit();
    notified_ = 0;
    for (OutputListener* l : listeners_) l->Cleared();
}

void OutputLog::MakeVisible(int row) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (batchDepth_ == 0) NotifyPendingLocked();
    for (OutputListener* l : listeners_) l->MakeVisible(row);
}

size_t OutputLog::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_.size();
}

namespace {

OutputRow CopyOf(const OutputRowView& v) { return OutputRow{std::u16string(v.text), v.kind, v.image, v.indent}; }

}  // namespace

OutputRow OutputLog::Row(size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return index < rows_.size() ? CopyOf(ViewLocked(index)) : OutputRow{};
}

std::vector<OutputRow> OutputLog::Rows() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<OutputRow> out;
    out.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) out.push_back(CopyOf(ViewLocked(i)));
    return out;
}

void OutputLog::AddListener(OutputListener* listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listeners_.push_back(listener);
}

void OutputLog::RemoveListener(OutputListener* listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

}  // namespace vexor
