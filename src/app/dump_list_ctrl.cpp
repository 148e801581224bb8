#include "app/dump_list_ctrl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <ctime>
#include <string>

#include "app/output_delegate.h"
#include "app/output_model.h"
#include "app/plain_tool_tip.h"
#include "app/report_file.h"
#include "output/log_kind.h"
#include "output/report_header.h"
#include "output/report_text.h"
#include "query/exchange_rows.h"

namespace vexor::app {

namespace {

QAction* Command(QWidget* owner, const QString& text, const QKeySequence& keys = {}) {
    auto* action = new QAction(text, owner);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        // The keys work while the list has the focus, and nowhere else.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        owner->addAction(action);
    }
    return action;
}

}  // namespace

CDumpListCtrl::CDumpListCtrl(OutputLog& log, QWidget* parent)
    : QTreeView(parent), model_(new COutputModel(log, this)), delegate_(new COutputDelegate(palette(), this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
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

    copyAction = Command(this, QStringLiteral("Copy"), QKeySequence::Copy);
    copyAllAction = Command(this, QStringLiteral("Copy All"));
    selectAllAction = Command(this, QStringLiteral("Select All"), QKeySequence::SelectAll);
    saveReportAction = Command(this, QStringLiteral("Save Report..."), QKeySequence::Save);
    clearOutputAction = Command(this, QStringLiteral("Clear Output"));
    connect(copyAction, &QAction::triggered, this, &CDumpListCtrl::CopySelection);
    connect(copyAllAction, &QAction::triggered, this, &CDumpListCtrl::CopyAll);
    connect(selectAllAction, &QAction::triggered, this, &QAbstractItemView::selectAll);
    connect(saveReportAction, &QAction::triggered, this, &CDumpListCtrl::SaveReport);
    connect(clearOutputAction, &QAction::triggered, this, &CDumpListCtrl::ClearOutput);
}

void CDumpListCtrl::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(viewport());
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    focus.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void CDumpListCtrl::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void CDumpListCtrl::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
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

void CDumpListCtrl::FitColumn() {
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    setColumnWidth(0, std::max(contentsRect().width() - scrollBar, 20));
}

void CDumpListCtrl::ResetView(bool clear) {
    if (clear) FitColumn();
    horizontalScrollBar()->setValue(0);
}

void CDumpListCtrl::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // A list that grows with its window gives the room to the last cells of its rows.
    FitColumn();
}

void CDumpListCtrl::Flush() { model_->ApplyPendingChanges(); }

std::vector<int> CDumpListCtrl::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDumpListCtrl::CopySelection() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    QApplication::clipboard()->setText(QString::fromStdString(ReportText(model_->Log(), rows)));
}

void CDumpListCtrl::CopyAll() {
    Flush();
    QApplication::clipboard()->setText(QString::fromStdString(ReportText(model_->Log())));
}

void CDumpListCtrl::SaveReport() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Report"), QStringLiteral("vexor-report.txt"),
                                                      QStringLiteral("Text files (*.txt);;All files (*)"));
    if (!path.isEmpty()) SaveReportTo(path);
}

void CDumpListCtrl::SaveReportTo(const QString& path) {
    // The text is taken now, so the file holds the log as the user saw it; only the writing,
    // which may wait on the disk, runs off this thread.
    const std::time_t now = std::time(nullptr);
    const std::vector<std::string> servers = ServersAsked(model_->Log());
    QByteArray bytes = QByteArray::fromStdString(ReportHeaderLine(VEXOR_VERSION, now, LocalUtcOffset(now), servers) +
                                                 ReportText(model_->Log()));
    WriteFileInBackground(this, path, std::move(bytes), QStringLiteral("report"),
                          [this, path](const QString& error) { emit reportSaved(path, error); });
}

void CDumpListCtrl::ClearOutput() {
    model_->Log().Clear();
    Flush();
    ResetView(true);
}

QMenu* CDumpListCtrl::CreateContextMenu() {
    auto* menu = new QMenu(this);
    copyAction->setEnabled(selectionModel()->hasSelection());
    const bool any = model_->rowCount() > 0;
    copyAllAction->setEnabled(any);
    selectAllAction->setEnabled(any);
    saveReportAction->setEnabled(any);
    menu->addAction(copyAction);
    menu->addAction(copyAllAction);
    menu->addAction(selectAllAction);
    menu->addSeparator();
    menu->addAction(saveReportAction);
    menu->addSeparator();
    menu->addAction(clearOutputAction);
    return menu;
}

void CDumpListCtrl::keyPressEvent(QKeyEvent* event) {
    // The item view's own Ctrl+C would copy one row's mark-up.
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CDumpListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    QPointer<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
    // The keys stay usable whatever the menu showed.
    copyAction->setEnabled(true);
    copyAllAction->setEnabled(true);
    selectAllAction->setEnabled(true);
    saveReportAction->setEnabled(true);
    delete menu;
}

QString CDumpListCtrl::CutCellText(const QPoint& viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid() || index.data(COutputModel::KindRole).toInt() == LogBlank) return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect label = COutputDelegate::LabelRect(visualRect(index), index.data(COutputModel::IndentRole).toInt());
    const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    const QFontMetrics fm(font());
    for (const CellGeometry& cell : COutputDelegate::CellRects(label, view)) {
        if (viewportPos.x() < cell.cell.left() || viewportPos.x() > cell.cell.right()) continue;
        const int room = cell.draw.width() - COutputDelegate::kTextLeftMargin - COutputDelegate::kTextRightMargin;
        return fm.horizontalAdvance(cell.text) > room ? cell.text : QString();
    }
    return {};
}

bool CDumpListCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString full = CutCellText(help->pos());
        if (full.isEmpty()) {
            QToolTip::hideText();
        } else {
            const QModelIndex index = indexAt(help->pos());
            QToolTip::showText(help->globalPos(), PlainToolTip(full), viewport(), visualRect(index));
        }
        return true;
    }
    return QTreeView::viewportEvent(event);
}

}  // namespace vexor::app
