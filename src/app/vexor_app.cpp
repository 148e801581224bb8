#include "app/vexor_app.h"

#include <QApplication>
#include <QDialog>

#include "app/app_strings.h"
#include "app/main_dialog.h"
#include "app/screenshot_hook.h"
#include "servers/profile_path.h"

namespace vexor::app {

bool CVexorApp::InitInstance() {
    QApplication::setApplicationName(ApplicationTitle());
    const std::string executable = ExecutablePath();
    if (!executable.empty()) profileName_ = QString::fromStdString(ProfilePathFor(executable));

    CMainDialog dialog(ScreenshotDialogOptions());
    mainWnd_ = &dialog;
    connect(&dialog, &CMainDialog::appAboutRequested, this, &CVexorApp::OnAppAbout);
    InstallScreenshotHook(dialog);
    dialog.exec();
    mainWnd_ = nullptr;
    return false;
}

int CVexorApp::ExitInstance() { return 0; }

void CVexorApp::OnAppAbout() {
    // The About box proper comes later; for now an empty one, modal over the main window.
    QDialog about(mainWnd_);
    about.setWindowTitle(QStringLiteral("About Vexor"));
    about.setObjectName(QStringLiteral("aboutDialog"));
    about.exec();
}

}  // namespace vexor::app
