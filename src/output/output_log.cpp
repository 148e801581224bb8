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

void OutputLog::AppendLocked(std::u16string_view text, std::span<const OutputMark> marks) {
    const size_t base = text_.size();
    text_.insert(text_.end(), text.begin(), text.end());
    const char16_t* const chars = text.data();
    const size_t size = text.size();
    // The current row starts at `start` and belongs to mark m, which ends at `markEnd`.
    size_t m = 0;
    size_t start = marks[0].begin;
    size_t markEnd = marks.size() > 1 ? marks[1].begin : size;
    auto row = [&](size_t end) {
        rows_.push_back(
            StoredRow{base + start, static_cast<uint32_t>(end - start), marks[m].kind, marks[m].indent});
    };
    // Every mark that ends at or before `at` gives its last row.
    auto closeMarksUpTo = [&](size_t at) {
        while (markEnd <= at && m < marks.size()) {
            row(markEnd);
            start = markEnd;
            ++m;
            markEnd = m + 1 < marks.size() ? marks[m + 1].begin : size;
        }
    };
    auto lineFeed = [&](size_t at) {
        closeMarksUpTo(at);
        row(at);
        start = at + 1;
    };
    size_t i = start;
#if defined(__SSE2__)
    // Reports arrive as long texts with a line feed every few dozen characters: sixteen
    // characters are tested at once, and each line feed among them costs one step.
    const __m128i lf = _mm_set1_epi16(u'\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i)), lf);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i + 8)), lf);
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b))); mask != 0;
             mask &= mask - 1)
            lineFeed(i + static_cast<size_t>(__builtin_ctz(mask)));
    }
#endif
    for (; i < size; ++i)
        if (chars[i] == u'\n') lineFeed(i);
    closeMarksUpTo(size);
}

int OutputLog::AddText(LogKind kind, std::u16string_view text, int32_t indent) {
    const OutputMark mark{kind, indent, 0};
    return AddMarkedText(text, std::span<const OutputMark>(&mark, 1));
}

int OutputLog::AddMarkedText(std::u16string_view text, std::span<const OutputMark> marks) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int first = static_cast<int>(rows_.size());
    if (!marks.empty()) AppendLocked(text, marks);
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
