#include "app/output_model.h"

#include <QMetaObject>
#include <QTimer>

#include <mutex>
#include <vector>

namespace vexor::app {

// Listens on the log (on the writing thread, under the log's lock) and only records what
// changed; one queued call per burst carries it to the model's thread.
class COutputModel::Bridge : public OutputListener {
public:
    enum class OpKind { Append, Clear, MakeVisible };
    struct Op {
        OpKind kind;
        int value;  // Append: the row count after it; MakeVisible: the row
    };

    explicit Bridge(COutputModel* model) : model_(model) {}

    void RowsAppended(int first, std::span<const OutputRowView> rows) override {
        const int upTo = first + static_cast<int>(rows.size());
        std::lock_guard<std::mutex> lock(mutex_);
        if (!ops_.empty() && ops_.back().kind == OpKind::Append)
            ops_.back().value = upTo;
        else
            ops_.push_back({OpKind::Append, upTo});
        ScheduleLocked();
    }
    void Cleared() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ops_.push_back({OpKind::Clear, 0});
        ScheduleLocked();
    }
    void MakeVisible(int row) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ops_.push_back({OpKind::MakeVisible, row});
        ScheduleLocked();
    }

    std::vector<Op> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        scheduled_ = false;
        std::vector<Op> out;
        out.swap(ops_);
        return out;
    }

private:
    void ScheduleLocked() {
        if (scheduled_) return;
        scheduled_ = true;
        // Queued even on the model's own thread: the writer may be inside a model call.
        QMetaObject::invokeMethod(model_, [m = model_] { m->ChangesAnnounced(); }, Qt::QueuedConnection);
    }

    COutputModel* model_;
    std::mutex mutex_;
    std::vector<Op> ops_;
    bool scheduled_ = false;
};

COutputModel::COutputModel(OutputLog& log, QObject* parent)
    : QAbstractListModel(parent), log_(log), bridge_(std::make_unique<Bridge>(this)), deferred_(new QTimer(this)) {
    deferred_->setSingleShot(true);
    connect(deferred_, &QTimer::timeout, this, [this] {
        // Still flooding: the new window's share is used up by this update, so the writes
        // that follow in it are taken together at its end.
        window_.start();
        updatesInWindow_ = kUpdatesPerWindow;
        ApplyPendingChanges();
    });
    // Listen first: a row appended in between is then both counted and announced, and the
    // announcement is ignored as already known.
    log_.AddListener(bridge_.get());
    rowCount_ = static_cast<int>(log_.Size());
}

COutputModel::~COutputModel() { log_.RemoveListener(bridge_.get()); }

void COutputModel::ChangesAnnounced() {
    if (!window_.isValid() || window_.elapsed() >= kWindowMs) {
        window_.start();
        updatesInWindow_ = 0;
    }
    if (updatesInWindow_ < kUpdatesPerWindow) {
        ++updatesInWindow_;
        ApplyPendingChanges();
    } else if (!deferred_->isActive()) {
        deferred_->start(std::max<int>(0, kWindowMs - static_cast<int>(window_.elapsed())));
    }
}

void COutputModel::ApplyPendingChanges() {
    deferred_->stop();
    for (const Bridge::Op& op : bridge_->Take()) {
        switch (op.kind) {
            case Bridge::OpKind::Append:
                if (op.value > rowCount_) {
                    beginInsertRows(QModelIndex(), rowCount_, op.value - 1);
                    rowCount_ = op.value;
                    endInsertRows();
                }
                break;
            case Bridge::OpKind::Clear:
                if (rowCount_ > 0) {
                    beginRemoveRows(QModelIndex(), 0, rowCount_ - 1);
                    rowCount_ = 0;
                    endRemoveRows();
                }
                break;
            case Bridge::OpKind::MakeVisible:
                if (op.value >= 0 && op.value < rowCount_) emit makeVisibleRequested(op.value);
                break;
        }
    }
}

int COutputModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }

QVariant COutputModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0 || index.row() < 0 || index.row() >= rowCount_) return {};
    QVariant result;
    log_.WithRow(static_cast<size_t>(index.row()), [&](const OutputRowView& row) {
        switch (role) {
            case Qt::DisplayRole:
                result = QString::fromUtf16(row.text.data(), static_cast<qsizetype>(row.text.size()));
                break;
            case KindRole:
                result = row.kind;
                break;
            case ImageRole:
                result = row.image;
                break;
            case IndentRole:
                result = row.indent;
                break;
            default:
                break;
        }
    });
    return result;
}

QVariant COutputModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) return QStringLiteral("Output");
    return {};
}

Qt::ItemFlags COutputModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Blank separator rows can never be selected.
    const int kind = data(index, KindRole).toInt();
    if (kind == LogBlank) return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace vexor::app
