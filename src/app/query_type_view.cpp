#include "app/query_type_view.h"

#include "app/query_type_model.h"

namespace vexor::app {

CQueryTypeView::CQueryTypeView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);  // the column headings are never shown
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    // The groups stay open: the user cannot fold them.
    setItemsExpandable(false);
    setIndentation(6);
}

void CQueryTypeView::SetTypeModel(CQueryTypeModel* model) {
    model_ = model;
    setModel(model);
    setColumnWidth(0, 80);
    setColumnWidth(1, 110);
    model->SetGroupBrush(palette().brush(QPalette::Link));
    for (int g = 0; g < model->rowCount(); ++g) setFirstColumnSpanned(g, QModelIndex(), true);
    expandAll();
    resizeColumnToContents(0);
    setColumnWidth(0, columnWidth(0) + 8);
}

}  // namespace vexor::app
