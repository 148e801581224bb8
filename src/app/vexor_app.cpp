#include "app/vexor_app.h"

#include <QApplication>

#include "app/about_dialog.h"
#include "app/app_strings.h"
#include "app/main_dialog.h"
#include "app/screenshot_hook.h"
#include "servers/profile_path.h"

namespace vexor::app {

bool CVexorApp::InitInstance() {
    QApplication::setApplicationName(ApplicationTitle());
    const std::string executable = ExecutablePath();
    // Beside the program, or under the user's configuration folder when that is not writable.
    profileName_ = QString::fromStdString(ResolveProfilePath(executable));

    MainDialogOptions options = ScreenshotDialogOptions();
    if (options.profilePath.empty()) options.profilePath = profileName_.toStdString();
    CMainDialog dialog(options);
    mainWnd_ = &dialog;
    connect(&dialog, &CMainDialog::appAboutRequested, this, &CVexorApp::OnAppAbout);
    InstallScreenshotHook(dialog);
    dialog.exec();
    mainWnd_ = nullptr;
    return false;
}

int CVexorApp::ExitInstance() { return 0; }

void CVexorApp::OnAppAbout() {
    // Modal over the main window; the result does not matter.
    CAboutDlg about(mainWnd_);
    about.exec();
}

}  // namespace vexor::app
