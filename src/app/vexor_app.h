#pragma once
#include <QObject>
#include <QString>

namespace vexor::app {

class CMainDialog;

// The application object: start-up, the main dialog as the only window, shut-down, and the
// About command that the dialog passes on to it.
class CVexorApp : public QObject {
    Q_OBJECT
public:
    // Runs the program's whole life (start-up, then the main dialog); returns when it closes.
    bool InitInstance();
    // Shut-down; the process's exit code.
    int ExitInstance();
    void OnAppAbout();

    const QString& ProfileName() const { return profileName_; }
    CMainDialog* MainWindow() const { return mainWnd_; }

private:
    QString profileName_;
    CMainDialog* mainWnd_ = nullptr;
};

}  // namespace vexor::app
