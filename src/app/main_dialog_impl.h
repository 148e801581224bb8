#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "servers/name_resolver.h"
#include "servers/server_list.h"

class QPushButton;

namespace vexor::app {

class CMainDialog;
class CServerListModel;
class CServerListView;

// The controls of the main dialog that show the server list and act on it.
struct ServerListControls {
    CServerListView* list = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* downButton = nullptr;
};

// The main dialog's companion for the server list (two columns: address, name; a check box per
// row). The rows, ticks and order live in the core list `Servers()`; the view draws from it.
class CMainDialogImpl {
public:
    CMainDialogImpl(CMainDialog& dialog, const ServerListControls& controls);
    virtual ~CMainDialogImpl();

    void InitServerColumns();
    // The system's servers, then the profile's custom servers, every row ticked.
    void LoadServers();
    // The same with these custom servers instead of the profile's.
    void LoadServers(const std::vector<ServerForm>& customServers);
    // The custom servers to the profile; false when the profile could not be written. The
    // first failure of a session is told in a warning box.
    bool SaveServers();
    // A new last row, unticked; its name is looked up in the background.
    int AddServer(const SocketAddress& address, int32_t fromAdapter);
    void UpdateServerButtons();
    bool MoveServerUp();
    bool MoveServerDown();
    // The buttons: Add asks for an address, Delete drops the selected row, Refresh saves and
    // reloads.
    void OnAddServer();
    void OnDeleteServer();
    void OnRefresh();
    // Saves the custom servers and lets go of the name lookups still running, without waiting
    // for them. Runs once the query worker has stopped.
    void Shutdown();
    const ServerList& Servers() const { return servers_; }

private:
    void OnServerSelectionChanged();

    CMainDialog& dialog_;
    ServerListControls controls_;
    // Declared in this order so that the model goes first and the lookups last.
    std::unique_ptr<CGetNameInfoThread> resolvers_;
    ServerList servers_;
    std::unique_ptr<CServerListModel> serverModel_;
    bool saveFailureShown_ = false;
};

}  // namespace vexor::app
