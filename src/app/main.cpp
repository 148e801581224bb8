#include <QApplication>

#include "app/vexor_app.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // Ties the windows to the installed menu entry (vexor.desktop), for its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vexor"));
    vexor::app::CVexorApp app;
    app.InitInstance();
    return app.ExitInstance();
}
