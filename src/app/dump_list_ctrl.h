#pragma once
#include <QTreeView>

#include <vector>

#include "output/output_log.h"

class QAction;
class QMenu;

namespace vexor::app {

class COutputModel;
class COutputDelegate;

// The output list: one column "Output" over the core output log, drawn row by row by kind and
// mark-up. Any number of rows can be selected (blank rows never); they are copied, and the
// whole log saved, as plain text. A cell that cuts its text shows it whole in a tool tip.
class CDumpListCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CDumpListCtrl(OutputLog& log, QWidget* parent = nullptr);

    COutputModel* OutputModel() const { return model_; }
    COutputDelegate* Delegate() const { return delegate_; }

    // Sizes the column to the view's width less room for the vertical scroll bar.
    void InitColumn();
    // Makes the row the top row of the view (near the end the view stops at its last page).
    void ScrollToLine(int row);
    // Makes the row fully visible.
    void MakeVisible(int row);
    // Clearing: the rows are gone and the column fills the width less a scroll bar.
    // Not clearing: only scrolls back to the left edge.
    void ResetView(bool clear);
    // Rows the log announced but the view has not taken yet are taken now.
    void Flush();

    // The selected rows, in log order.
    std::vector<int> SelectedRows() const;
    // The selected rows, or every row, on the clipboard as plain text.
    void CopySelection();
    void CopyAll();
    // Asks for a file, then saves the whole log to it.
    void SaveReport();
    // Saves the whole log, as it is now, to the file after one line naming the program, its
    // version, the date and time and the servers the rows name; the writing happens off this
    // thread and reportSaved tells how it went (a failure is also shown in a warning box).
    void SaveReportTo(const QString& path);
    void ClearOutput();

    // The context menu (the caller owns it): Copy, Copy All, Select All, Save Report...,
    // Clear Output.
    QMenu* CreateContextMenu();
    // The whole text of the cell under a point of the viewport when the cell cuts it; else empty.
    QString CutCellText(const QPoint& viewportPos) const;

    QAction* copyAction;
    QAction* copyAllAction;
    QAction* selectAllAction;
    QAction* saveReportAction;
    QAction* clearOutputAction;

signals:
    // `error` is empty when the file was written.
    void reportSaved(const QString& path, const QString& error);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A frame shows that the list has the keyboard focus, with or without a current row.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void FitColumn();

    COutputModel* model_;
    COutputDelegate* delegate_;
};

}  // namespace vexor::app
