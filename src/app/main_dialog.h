#pragma once
#include <QDialog>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_log.h"
#include "query/query_command.h"
#include "servers/name_resolver.h"
#include "servers/server_list.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace vexor::app {

class CAnchorLayout;
class CChainPane;
class CDumpListCtrl;
class CIxfrSerialBox;
class CLatencyPane;
class CMainDialogImpl;
class CQueryTypeModel;
class CQueryTypeView;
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

    // The commands the controls run. The query button starts a query, or asks the running one
    // to stop.
    void OnQuery();
    void OnUncheckAll();
    void OnReverseLookupChanged();
    // The server list's buttons: Add asks for an address, Delete drops the selected row, the
    // arrows move it (false where it goes no further), Refresh saves and reloads.
    void OnAddServer();
    void OnDeleteServer();
    bool MoveServerUp();
    bool MoveServerDown();
    void OnRefresh();
    // The latency chart's window; null until a comparison has shown it.
    CLatencyPane* LatencyPane() const { return latencyPane_; }
    // The chain-of-trust window; null until a validation has shown it.
    CChainPane* ChainPane() const { return chainPane_; }

    OutputLog& Log() { return *log_; }
    bool QueryRunning() const;
    int FirstLine() const { return firstLine_; }
    // The server rows, their ticks and their order, as the next query reads them.
    const ServerList& Servers() const;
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
    void ComparisonMade(const Comparison& comparison) override;
    void AnswerValidated(const ChainOfTrust& chain) override;
    void QueryFinished(const QueryOutcome& outcome) override;

    void CreateControls();
    // The controls' start state: limits, the servers, the types, the settings.
    void InitControls();
    QueryRequest BuildRequest() const;
    void OnQueryFinished(const QueryOutcome& outcome);
    // The button reads "&Abort" (running) or "&Query", and a click means what it reads.
    void ShowQueryRunning(bool running);
    // The latency chart's window, made when the first comparison has times to show.
    void ShowLatencyWindow();
    // The chain-of-trust window, made when the first validation has a chain to show.
    void ShowChainWindow();
    // The window's size: from the profile's [WINDOW] section, fitted to the screen; kept there.
    void RestoreWindowSize();
    void SaveWindowSize();
    // Stops a running query and waits for it; the window is going away.
    void OnDestroy();
    // The choices of the last run, from the profile's own section of the program; kept there.
    void RestoreSettings();
    void SaveSettings();
    // A name was asked: first in the name box's list.
    void RememberAskedName(const QString& name);

    // The server list's side; declared first, so that it goes last.
    std::unique_ptr<CMainDialogImpl> impl_;
    MainDialogOptions options_;
    std::unique_ptr<OutputLog> log_;
    std::atomic<int> timeoutSeconds_{0};
    int firstLine_ = -1;
    std::unique_ptr<QueryCommand> queryCommand_;
    std::unique_ptr<CAnchorLayout> anchors_;
    // Holds the page with the controls; scrolls only while the window is smaller than the page.
    QScrollArea* scroll_ = nullptr;
    bool showsAbort_ = false;

    // Controls, in template order. Each has an object name, the member's name without the
    // underscore, by which tests find it.
    QLabel* serversLabel_ = nullptr;
    CServerListView* serverList_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* upButton_ = nullptr;
    QPushButton* downButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QLabel* timeoutLabel_ = nullptr;
    QLineEdit* timeoutEdit_ = nullptr;
    CUpDownCtrl* timeoutSpin_ = nullptr;
    QCheckBox* recursionCheck_ = nullptr;
    QLabel* reverseLabel_ = nullptr;
    QComboBox* reverseCombo_ = nullptr;
    QLabel* typesLabel_ = nullptr;
    CQueryTypeView* typeList_ = nullptr;
    QPushButton* uncheckAllButton_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QComboBox* nameCombo_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;  // the combo box's own
    std::vector<std::u16string> names_;  // the names asked, the most recent first
    QPushButton* queryButton_ = nullptr;
    CDumpListCtrl* outputList_ = nullptr;
    // With "Ask every ticked server": the latency chart, in a window of its own (null until needed).
    CLatencyPane* latencyPane_ = nullptr;
    QCheckBox* clearOutputCheck_ = nullptr;
    QCheckBox* onePerTypeCheck_ = nullptr;
    QCheckBox* tcpRetryCheck_ = nullptr;
    QCheckBox* ednsCheck_ = nullptr;
    std::unique_ptr<CIxfrSerialBox> ixfrSerial_;
    // Trace from the root: the ticked servers are then not used; the root servers come from the
    // hints file (empty: the system's).
    QCheckBox* traceCheck_ = nullptr;
    QLabel* rootHintsLabel_ = nullptr;
    QLineEdit* rootHintsEdit_ = nullptr;
    QCheckBox* compareCheck_ = nullptr;
    QLabel* repeatLabel_ = nullptr;
    QSpinBox* repeatSpin_ = nullptr;
    // DNSSEC validation from the trust anchor in the file typed (empty: the system's), and the
    // chain-of-trust picture in a window of its own (null until needed).
    QCheckBox* validateCheck_ = nullptr;
    QLabel* trustAnchorLabel_ = nullptr;
    QLineEdit* trustAnchorEdit_ = nullptr;
    CChainPane* chainPane_ = nullptr;
    QPushButton* aboutButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    CQueryTypeModel* typeModel_ = nullptr;
};

}  // namespace vexor::app
