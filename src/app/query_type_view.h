#pragma once
#include <QTreeView>

namespace vexor::app {

class CQueryTypeModel;

// The query type picker: no column header, the group rows always open and spanning both
// columns, a check box on each type row, one row selected at most.
class CQueryTypeView : public QTreeView {
    Q_OBJECT
public:
    explicit CQueryTypeView(QWidget* parent = nullptr);

    // Shows the model, its groups open; the type column fits the mnemonics.
    void SetTypeModel(CQueryTypeModel* model);
    CQueryTypeModel* TypeModel() const { return model_; }

private:
    CQueryTypeModel* model_ = nullptr;
};

}  // namespace vexor::app
