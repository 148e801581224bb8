#pragma once
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace vexor::app {

// How a control follows its window when the window is larger (or smaller) than its base size:
// it keeps its place and size unless it stretches with, or moves with, the window's width or
// height.
enum Anchor : unsigned {
    AnchorNone = 0,
    StretchWidth = 1,
    StretchHeight = 2,
    FollowRight = 4,   // keeps its distance to the right edge
    FollowBottom = 8,  // keeps its distance to the bottom edge
};

// Places controls by their geometry at a base size (the dialog template's) plus the window's
// growth beyond it. A control that nobody registered stays where it was put.
class CAnchorLayout {
public:
    explicit CAnchorLayout(QSize base) : base_(base) {}

    // Takes the control's current geometry as its place at the base size.
    void Add(QWidget* control, unsigned anchors);
    // Moves and sizes every registered control for a window of this size.
    void Apply(QSize windowSize) const;

    QSize Base() const { return base_; }
    // A control's geometry for a window of this size, by the rule above.
    static QRect Place(const QRect& atBase, unsigned anchors, QSize growth);

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect atBase;
        unsigned anchors;
    };
    QSize base_;
    QList<Entry> entries_;
};

// The window's size at start: the remembered size (or the base size when none is), never
// smaller than the minimum and never larger than the screen's available room; the minimum is
// the base size, unless the screen is smaller.
struct WindowFit {
    QSize minimum;
    QSize size;
};
WindowFit FitWindow(QSize base, QSize remembered, QSize available);

}  // namespace vexor::app
