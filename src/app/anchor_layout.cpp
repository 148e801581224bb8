#include "app/anchor_layout.h"

#include <QWidget>

namespace vexor::app {

void CAnchorLayout::Add(QWidget* control, unsigned anchors) {
    entries_.append(Entry{control, control->geometry(), anchors});
}

QRect CAnchorLayout::Place(const QRect& atBase, unsigned anchors, QSize growth) {
    QRect r = atBase;
    if (anchors & FollowRight) r.translate(growth.width(), 0);
    if (anchors & FollowBottom) r.translate(0, growth.height());
    // A stretching control never shrinks below a sliver: it stays visible and usable.
    if (anchors & StretchWidth) r.setWidth(std::max(atBase.width() + growth.width(), std::min(atBase.width(), 40)));
    if (anchors & StretchHeight) r.setHeight(std::max(atBase.height() + growth.height(), std::min(atBase.height(), 40)));
    return r;
}

void CAnchorLayout::Apply(QSize windowSize) const {
    const QSize growth = windowSize - base_;
    for (const Entry& e : entries_)
        if (e.control) e.control->setGeometry(Place(e.atBase, e.anchors, growth));
}

WindowFit FitWindow(QSize base, QSize remembered, QSize available) {
    WindowFit fit;
    fit.minimum = available.isValid() && !available.isEmpty() ? base.boundedTo(available) : base;
    fit.size = remembered.isValid() && !remembered.isEmpty() ? remembered : base;
    fit.size = fit.size.expandedTo(fit.minimum);
    if (available.isValid() && !available.isEmpty()) fit.size = fit.size.boundedTo(available);
    return fit;
}

}  // namespace vexor::app
