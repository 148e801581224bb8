#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/format.h"
#include "output/log_kind.h"
#include "output/output_row.h"

namespace vexor {

// Told about every change of a log. Called on the writing thread with the log's data lock held,
// in the order of the changes: a listener must not block and must not call back into the log.
class OutputListener {
public:
    virtual ~OutputListener() = default;
    // Rows [first, first + rows.size()) were appended. `rows` is valid only during the call.
    virtual void RowsAppended(int first, std::span<const OutputRowView> rows) = 0;
    // Every row was removed.
    virtual void Cleared() {}
    // A writer asked for this row to be made fully visible.
    virtual void MakeVisible(int /*row*/) {}
};

// Where rows of one kind and indent begin in a text that holds many: they run to the next mark
// (the last mark's to the end of the text) and are split at line feeds. For writers that hand
// many rows to the log at once.
struct OutputMark {
    LogKind kind;
    int32_t indent;
    size_t begin;
};

// The append-only output log. Rows may be appended from any thread while others read them.
class OutputLog {
public:
    OutputLog() = default;
    OutputLog(const OutputLog&) = delete;
    OutputLog& operator=(const OutputLog&) = delete;

    // Formats the message and appends one row per line; returns the index of the first row.
    // The indent is the number of TABs the format (not the formatted text) begins with.
    // A null format appends one empty row.
    template <typename... Args>
    int AddOutput(LogKind kind, const char16_t* format, const Args&... args) {
        const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
        return AddOutputArgs(kind, format, std::span<const FormatArg>(list, sizeof...(Args)));
    }
    int AddOutputArgs(LogKind kind, const char16_t* format, std::span<const FormatArg> args);
    // Appends already formatted text (split at line feeds) with the given indent.
    int AddText(LogKind kind, std::u16string_view text, int32_t indent);
    // Appends the rows of every mark in order under one lock; returns the index of the first row
    // written. The marks' `begin` must rise and lie within the text.
    int AddMarkedText(std::u16string_view text, std::span<const OutputMark> marks);

    // Changes made between BeginBatch and the matching EndBatch reach listeners as one append.
    void BeginBatch();
    void EndBatch();

    void Clear();
    void MakeVisible(int row);

    size_t Size() const;
    OutputRow Row(size_t index) const;             // a copy; an empty row when out of range
    std::vector<OutputRow> Rows() const;           // a snapshot of every row

    // Runs f(const OutputRowView&) for the row under the data lock; false when out of range.
    template <typename F>
    bool WithRow(size_t index, F&& f) const {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index >= rows_.size()) return false;
        const OutputRowView view = ViewLocked(index);
        f(view);
        return true;
    }

    void AddListener(OutputListener* listener);
    void RemoveListener(OutputListener* listener);

private:
    // Rows keep their text in one shared buffer: no allocation per row.
    struct StoredRow {
        size_t offset;
        uint32_t length;
        int32_t kind;
        int32_t indent;
    };

    void NotifyPendingLocked();
    void AppendLocked(std::u16string_view text, std::span<const OutputMark> marks);
    OutputRowView ViewLocked(size_t index) const {
        const StoredRow& r = rows_[index];
        return OutputRowView(std::u16string_view(text_.data() + r.offset, r.length), r.kind,
                             ImageForRow(r.kind, r.indent), r.indent);
    }

    mutable std::mutex mutex_;
    std::vector<StoredRow> rows_;
    std::vector<char16_t> text_;
    std::vector<OutputRowView> views_;  // scratch for notifications
    std::vector<OutputListener*> listeners_;
    int batchDepth_ = 0;
    size_t notified_ = 0;  // rows already announced to listeners
};

// The process-wide output lock: a writer on another thread holds it while it writes, so that
// one writer's rows stay together.
std::mutex& OutputLock();

// AddOutput under the output lock, then asks for the first row to be made visible.
template <typename... Args>
int PrintMessage(OutputLog& log, LogKind kind, const char16_t* format, const Args&... args) {
    std::lock_guard<std::mutex> lock(OutputLock());
    const int index = log.AddOutput(kind, format, args...);
    if (index >= 0) log.MakeVisible(index);
    return index;
}

// Holds a batch open for its lifetime.
class OutputBatch {
public:
    explicit OutputBatch(OutputLog& log) : log_(log) { log_.BeginBatch(); }
    ~OutputBatch() { log_.EndBatch(); }
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

private:
    OutputLog& log_;
};

}  // namespace vexor
