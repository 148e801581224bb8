#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace vexor::app {

// Where the window's frame goes at start, so that the whole window, its title bar included, is
// on a screen: the remembered place on the screen its title bar was on, moved as little as needed
// to fit the screen's available room; without one (or when no screen shows any of its title bar
// any more), centred on the primary screen. `size` is the window's without its frame, and the
// frame adds `titleBar` above it.
QPoint PlaceWindow(const QList<QRect>& screens, const QRect& primary, QSize size, int titleBar,
                   std::optional<QPoint> remembered);

}  // namespace vexor::app
