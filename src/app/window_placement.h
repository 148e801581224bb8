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

// Where a second window's frame goes so that it is seen beside the main window's `frame` on the
// screen room `area`: to its right when it fits there, else to its left, else at the right edge
// of the room (over part of the main window); level with the main window's top as far as the
// room allows. `size` and `titleBar` as above.
QPoint PlaceBeside(const QRect& area, const QRect& frame, QSize size, int titleBar);

}  // namespace vexor::app
