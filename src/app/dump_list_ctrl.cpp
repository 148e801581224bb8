#include "app/dump_list_ctrl.h"

#include <QHeaderView>
#include <QScrollBar>

#include "app/output_delegate.h"
#include "app/output_model.h"

namespace vexor::app {

CDumpListCtrl::CDumpListCtrl(OutputLog& log, QWidget* parent)
    : QTreeView(parent), model_(new COutputModel(log, this)), delegate_(new COutputDelegate(palette(), this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHeaderHidden(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    viewport()->setAttribute(Qt::WA_Hover);
    connect(model_, &COutputModel::makeVisibleRequested, this, &CDumpListCtrl::MakeVisible);
}

void CDumpListCtrl::InitColumn() { setColumnWidth(0, std::max(contentsRect().width() - 17, 20)); }

void CDumpListCtrl::ScrollToLine(int row) {
    const QModelIndex index = model_->index(row, 0);
    if (!index.isValid()) return;
    scrollTo(index, QAbstractItemView::EnsureVisible);
    if (indexAt(QPoint(1, 1)) == index) return;
    scrollTo(index, QAbstractItemView::PositionAtTop);
}

void CDumpListCtrl::MakeVisible(int row) {
    const QModelIndex index = model_->index(row, 0);
    if (index.isValid()) scrollTo(index, QAbstractItemView::EnsureVisible);
}

void CDumpListCtrl::ResetView(bool clear) {
    if (clear) {
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        setColumnWidth(0, std::max(contentsRect().width() - scrollBar, 20));
    }
    horizontalScrollBar()->setValue(0);
}

void CDumpListCtrl::Flush() { model_->ApplyPendingChanges(); }

}  // namespace vexor::app
