#pragma once
#include <QTreeView>

#include "output/output_log.h"

namespace vexor::app {

class COutputModel;
class COutputDelegate;

// The output list: one column "Output" over the core output log, drawn row by row by kind and
// mark-up. Blank rows cannot be selected; one row at most is selected.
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

private:
    COutputModel* model_;
    COutputDelegate* delegate_;
};

}  // namespace vexor::app
