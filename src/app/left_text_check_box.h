#pragma once
#include <QCheckBox>

namespace vexor::app {

// A check box whose caption stands at its left edge and whose box stands at its right edge.
class CLeftTextCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace vexor::app
