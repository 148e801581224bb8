#include "output/output_log.h"

#include <algorithm>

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

int OutputLog::AddText(LogKind kind, std::u16string_view text, int32_t indent) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int first = static_cast<int>(rows_.size());
    const int32_t image = ImageForRow(kind, indent);
    size_t start = 0;
    while (true) {
        const size_t lf = text.find(u'\n', start);
        const size_t end = lf == std::u16string_view::npos ? text.size() : lf;
        rows_.push_back(OutputRow{std::u16string(text.substr(start, end - start)), kind, image, indent});
        if (lf == std::u16string_view::npos) break;
        start = lf + 1;
    }
    if (batchDepth_ == 0) NotifyPendingLocked();
    return first;
}

void OutputLog::NotifyPendingLocked() {
    if (notified_ >= rows_.size()) return;
    const std::span<const OutputRow> fresh(rows_.data() + notified_, rows_.size() - notified_);
    for (OutputListener* l : listeners_) l->RowsAppended(static_cast<int>(notified_), fresh);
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
    rows_.shrink_to_fit();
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

OutputRow OutputLog::Row(size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return index < rows_.size() ? rows_[index] : OutputRow{};
}

std::vector<OutputRow> OutputLog::Rows() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_;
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
