#pragma once
#include <QTimer>
#include <QTreeView>

namespace vexor::app {

class CServerListModel;

// The DNS server list control: no column header, a check box per row, one row selected at
// most, custom servers' rows in the custom colour (the palette's shadow colour).
class CServerListView : public QTreeView {
    Q_OBJECT
public:
    explicit CServerListView(QWidget* parent = nullptr);

    void SetServerModel(CServerListModel* model);
    CServerListModel* ServerModel() const { return model_; }

    // The selected row, or -1.
    int SelectedRow() const;
    // Selects a row and scrolls it completely into view; the current (focused) row stays.
    void SelectRow(int row);
    void ClearSelectedRow();
    // No row has the focus rectangle any more.
    void ClearCurrentRow();
    // Column 0 fits the addresses; column 1 fits the names and fills the rest of the width.
    void FitColumns();
    void FitNameColumn();
    // Fits the name column soon: names arriving together cost one fit, a few times a second
    // at most, whatever their number.
    void ScheduleNameColumnFit();

    // The text colour of a custom server's row.
    QColor CustomColor() const;

protected:
    // Space ticks or unticks the focused row, whichever column holds the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CServerListModel* model_ = nullptr;
    QTimer nameFit_;
};

}  // namespace vexor::app
