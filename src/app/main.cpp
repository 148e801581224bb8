#include <QApplication>

#include "app/vexor_app.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    vexor::app::CVexorApp app;
    app.InitInstance();
    return app.ExitInstance();
}
