#pragma once
#include <QAbstractListModel>
#include <QElapsedTimer>

#include <memory>

class QTimer;

#include "output/output_log.h"

namespace vexor::app {

// A list model over the core output log. The log may be written on any thread; its changes
// reach the model through queued calls on the model's thread, coalesced, so that a report of
// many rows becomes one row insertion. A flood of writes (more than a few per 100 ms) is taken
// once per 100 ms until it stops: every insertion costs the view a layout of all its rows.
class COutputModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, ImageRole, IndentRole };

    explicit COutputModel(OutputLog& log, QObject* parent = nullptr);
    ~COutputModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    OutputLog& Log() const { return log_; }
    // Applies every change the log has announced so far, at once.
    void ApplyPendingChanges();

    static constexpr int kWindowMs = 100;
    static constexpr int kUpdatesPerWindow = 6;

signals:
    // A writer asked for this row to be made fully visible; emitted once the row is in the model.
    void makeVisibleRequested(int row);

private:
    class Bridge;
    // The queued call: applies now, or at the end of the window when it has had its share.
    void ChangesAnnounced();

    OutputLog& log_;
    std::unique_ptr<Bridge> bridge_;
    int rowCount_ = 0;
    QElapsedTimer window_;
    int updatesInWindow_ = 0;
    QTimer* deferred_ = nullptr;
};

}  // namespace vexor::app
