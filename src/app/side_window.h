#pragma once
#include <QSize>
#include <QString>

#include <initializer_list>

class QPushButton;
class QWidget;

namespace vexor::app {

// Makes `window` a window of its own titled `title`, at least `least` in size, placed beside
// `owner` wholly on the owner's screen, so that the report and the picture are seen together.
void MakeSideWindow(QWidget& owner, QWidget& window, const QString& title, QSize least);

// A picture window's layout: the picture in a scroll area, its buttons in a row at the right under it.
void LayOutPicturePane(QWidget& pane, QWidget* picture, std::initializer_list<QPushButton*> buttons);

}  // namespace vexor::app
