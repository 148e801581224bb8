#include "app/server_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <algorithm>

#include "app/server_list_model.h"

namespace vexor::app {

namespace {

class CustomRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Selected rows keep the highlight's own text colour, which stays readable on it.
        if (index.data(CServerListModel::CustomRole).toBool())
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Active, QPalette::Shadow));
    }
};

}  // namespace

CServerListView::CServerListView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);  // the column headings are never shown
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    setItemDelegate(new CustomRowDelegate(this));
    nameFit_.setSingleShot(true);
    nameFit_.setInterval(250);
    connect(&nameFit_, &QTimer::timeout, this, &CServerListView::FitNameColumn);
}

void CServerListView::SetServerModel(CServerListModel* model) {
    model_ = model;
    setModel(model);
}

QColor CServerListView::CustomColor() const { return palette().color(QPalette::Active, QPalette::Shadow); }

int CServerListView::SelectedRow() const {
    if (!selectionModel()) return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CServerListView::SelectRow(int row) {
    if (!model_ || row < 0 || row >= model_->rowCount()) return;
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void CServerListView::ClearSelectedRow() {
    if (selectionModel()) selectionModel()->clearSelection();
}

void CServerListView::ClearCurrentRow() {
    if (selectionModel()) selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CServerListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && model_ && current.isValid()) {
        const QModelIndex box = model_->index(current.row(), 0);
        const bool ticked = box.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model_->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CServerListView::FitColumns() {
    resizeColumnToContents(0);
    FitNameColumn();
}

void CServerListView::ScheduleNameColumnFit() {
    if (!nameFit_.isActive()) nameFit_.start();
}

void CServerListView::FitNameColumn() {
    const int rest = viewport()->width() - columnWidth(0);
    setColumnWidth(1, std::max(sizeHintForColumn(1), rest));
}

}  // namespace vexor::app
