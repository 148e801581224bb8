/*
 * Paints the caption and the box as two separate style elements, which lets the box stand at the
 * right, and makes the whole widget clickable.
 */
#include "app/left_text_check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace vexor::app {

void CLeftTextCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const int boxW = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
    const int boxH = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);

    QStyleOptionButton box = opt;
    box.rect = QRect(width() - boxW - 1, (height() - boxH) / 2, boxW, boxH);
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);

    QStyleOptionButton label = opt;
    // Ends 5 pixels before the box, so a long caption does not run into it.
    label.rect = QRect(0, 0, width() - boxW - 6, height());
    p.drawControl(QStyle::CE_CheckBoxLabel, label);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = label.rect.adjusted(0, 1, 0, -1);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// The inherited hit area follows the style's usual layout, not the one painted here.
bool CLeftTextCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace vexor::app
