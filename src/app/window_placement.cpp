#include "app/window_placement.h"

#include <algorithm>

namespace vexor::app {

namespace {

// The top-left that keeps a frame of `outer` size inside `room` (its top-left corner wins when
// the frame is larger).
QPoint Clamped(QPoint at, QSize outer, const QRect& room) {
    const int x = std::max(room.left(), std::min(at.x(), room.left() + room.width() - outer.width()));
    const int y = std::max(room.top(), std::min(at.y(), room.top() + room.height() - outer.height()));
    return {x, y};
}

}  // namespace

QPoint PlaceWindow(const QList<QRect>& screens, const QRect& primary, QSize size, int titleBar,
                   std::optional<QPoint> remembered) {
    const QSize outer(size.width(), size.height() + titleBar);
    if (remembered) {
        // The screen that shows the most of the title bar, the part a person drags.
        const QRect bar(*remembered, QSize(outer.width(), std::max(titleBar, 1)));
        const QRect* best = nullptr;
        long bestArea = 0;
        for (const QRect& screen : screens) {
            const QRect shown = screen.intersected(bar);
            const long area = shown.isEmpty() ? 0 : long(shown.width()) * shown.height();
            if (area > bestArea) {
                bestArea = area;
                best = &screen;
            }
        }
        if (best != nullptr) return Clamped(*remembered, outer, *best);
    }
    const QPoint centred(primary.left() + (primary.width() - outer.width()) / 2,
                         primary.top() + (primary.height() - outer.height()) / 2);
    return Clamped(centred, outer, primary);
}

QPoint PlaceBeside(const QRect& area, const QRect& frame, QSize size, int titleBar) {
    const QSize outer(size.width(), size.height() + titleBar);
    const int areaRight = area.left() + area.width();  // one past the last column
    int x = areaRight - outer.width();
    if (frame.left() + frame.width() + outer.width() <= areaRight) x = frame.left() + frame.width();
    else if (frame.left() - outer.width() >= area.left()) x = frame.left() - outer.width();
    return Clamped(QPoint(x, frame.top()), outer, area);
}

}  // namespace vexor::app
