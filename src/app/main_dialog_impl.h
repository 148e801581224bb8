#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <string>

class QTreeWidgetItem;

namespace vexor::app {

class CMainDialog;

// The main dialog's companion: the server-list, type-list and output operations.
class CMainDialogImpl {
public:
    explicit CMainDialogImpl(CMainDialog* dialog) : dialog(dialog) {}
    virtual ~CMainDialogImpl() = default;

    void InitControls();

    // The server list (two columns: address, name; a check box per row).
    void InitServerColumns();
    void LoadServers();
    int AddServer(const sockaddr_in& address, int32_t fromAdapter);
    void Shutdown();

    // The query type picker.
    void InitTypeColumns();
    void FillQueryTypes();
    int AddQueryType(int group, uint16_t code, const char16_t* description);
    int TypeRowCount() const;
    QTreeWidgetItem* TypeRow(int row) const;  // rows in list order, groups not counted

    // The view side of preparing the output list for a new query.
    void ResetOutput(bool clear);

    CMainDialog* dialog;
};

}  // namespace vexor::app
