#pragma once
#include <QDialog>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "app/main_dialog_impl.h"
#include "output/output_log.h"
#include "query/query_command.h"
#include "servers/name_resolver.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTreeWidget;

namespace vexor::app {

class CAnchorLayout;
class CDumpListCtrl;
class CServerListView;
class CUpDownCtrl;

// Where the system's DNS servers are read from, where the custom servers are kept (empty: not
// kept) and how server names are looked up; tests give their own.
struct MainDialogOptions {
    std::string resolvConf = "/etc/resolv.conf";
    std::string stubResolvConf = "/run/systemd/resolve/resolv.conf";
    std::string profilePath;
    NameLookup nameLookup = SystemNameLookup;
};

// The profile section that keeps the window's size.
inline constexpr std::u16string_view kWindowSection = u"WINDOW";

// The program's only window: servers, types, the name, the query settings and the output.
// A query runs on the query command's own thread; what it reports comes back here through
// queued calls, so the window never waits for the network.
class CMainDialog : public QDialog, private QueryHooks {
    Q_OBJECT
public:
    explicit CMainDialog(MainDialogOptions options = {}, QWidget* parent = nullptr);
    ~CMainDialog() override;

    // The query button: starts a query, or asks the running one to stop.
    void OnQuery();
    void OnUncheckAll();
    void OnReverseLookupChanged();

    OutputLog& Log() { return *log_; }
    bool QueryRunning() const;
    int FirstLine() const { return firstLine_; }

    CMainDialogImpl impl;

    // Controls, in template order.
    QLabel* serversLabel = nullptr;
    CServerListView* serverList = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* downButton = nullptr;
    QPushButton* refreshButton = nullptr;
    QLabel* timeoutLabel = nullptr;
    QLineEdit* timeoutEdit = nullptr;
    CUpDownCtrl* timeoutSpin = nullptr;
    QCheckBox* recursionCheck = nullptr;
    QLabel* reverseLabel = nullptr;
    QComboBox* reverseCombo = nullptr;
    QLabel* typesLabel = nullptr;
    QTreeWidget* typeList = nullptr;
    QPushButton* uncheckAllButton = nullptr;
    QLabel* nameLabel = nullptr;
    QLineEdit* nameEdit = nullptr;
    QPushButton* queryButton = nullptr;
    CDumpListCtrl* outputList = nullptr;
    QCheckBox* clearOutputCheck = nullptr;
    QCheckBox* onePerTypeCheck = nullptr;
    QCheckBox* tcpRetryCheck = nullptr;
    QCheckBox* ednsCheck = nullptr;
    QPushButton* aboutButton = nullptr;
    QPushButton* closeButton = nullptr;

    const MainDialogOptions& Options() const { return options_; }

signals:
    // "&About..." is not handled here; the application shows the About box.
    void appAboutRequested();
    // A query has ended and the window shows its end state.
    void queryFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Lays the page out at its size; scrolls a control that gets the keyboard focus into view.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // QueryHooks, called on the query command's thread: they only post to this window.
    int TimeoutSeconds() override;
    void ResetOutput(bool clear) override;
    void WorkerBusy(bool busy) override;
    void QueryFinished(const QueryOutcome& outcome) override;

    void CreateControls();
    QueryRequest BuildRequest() const;
    void OnQueryFinished(const QueryOutcome& outcome);
    // The button reads "&Abort" (running) or "&Query", and a click means what it reads.
    void ShowQueryRunning(bool running);
    // The window's size: from the profile's [WINDOW] section, fitted to the screen; kept there.
    void RestoreWindowSize();
    void SaveWindowSize();
    // Stops a running query and waits for it; the window is going away.
    void OnDestroy();

    MainDialogOptions options_;
    std::unique_ptr<OutputLog> log_;
    std::atomic<int> timeoutSeconds_{0};
    int firstLine_ = -1;
    std::unique_ptr<QueryCommand> queryCommand_;
    std::unique_ptr<CAnchorLayout> anchors_;
    // Holds the page with the controls; scrolls only while the window is smaller than the page.
    QScrollArea* scroll_ = nullptr;
    bool showsAbort_ = false;
};

}  // namespace vexor::app
