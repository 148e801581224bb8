#include "app/side_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include "app/window_placement.h"

namespace vexor::app {

void MakeSideWindow(QWidget& owner, QWidget& window, const QString& title, QSize least) {
    window.setWindowFlag(Qt::Window);
    window.setWindowTitle(title);
    window.resize(window.sizeHint().expandedTo(least));
    if (const QScreen* here = owner.screen()) {
        const int titleBar = owner.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        window.move(PlaceBeside(here->availableGeometry(), owner.frameGeometry(), window.size(), titleBar));
    }
}

void LayOutPicturePane(QWidget& pane, QWidget* picture, std::initializer_list<QPushButton*> buttons) {
    auto* scroll = new QScrollArea(&pane);
    scroll->setWidgetResizable(true);
    scroll->setWidget(picture);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons) row->addWidget(button);
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    layout->addLayout(row);
}

}  // namespace vexor::app
