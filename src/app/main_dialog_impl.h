#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "servers/name_resolver.h"
#include "servers/server_list.h"

class QTreeWidgetItem;

namespace vexor::app {

class CMainDialog;
class CServerListModel;

// The main dialog's companion: the server-list, type-list and output operations.
class CMainDialogImpl {
public:
    explicit CMainDialogImpl(CMainDialog* dialog);
    virtual ~CMainDialogImpl();

    void InitControls();

    // The server list (two columns: address, name; a check box per row). The rows, ticks and
    // order live in the core list `Servers()`; the view draws from it.
    void InitServerColumns();
    // The system's servers, then the profile's custom servers, every row ticked.
    void LoadServers();
    // The same with these custom servers instead of the profile's.
    void LoadServers(const std::vector<SocketAddress>& customServers);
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

    // The query type picker.
    void InitTypeColumns();
    void FillQueryTypes();
    int AddQueryType(int group, uint16_t code, const char16_t* description);
    int TypeRowCount() const;
    QTreeWidgetItem* TypeRow(int row) const;  // rows in list order, groups not counted

    // The view side of preparing the output list for a new query.
    void ResetOutput(bool clear);

    CMainDialog* dialog;

private:
    void OnServerSelectionChanged();

    // Declared in this order so that the model goes first and the lookups last.
    std::unique_ptr<CGetNameInfoThread> resolvers_;
    ServerList servers_;
    std::unique_ptr<CServerListModel> serverModel_;
    bool saveFailureShown_ = false;
};

}  // namespace vexor::app
