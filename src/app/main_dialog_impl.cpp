#include "app/main_dialog_impl.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/app_strings.h"
#include "app/dns_address_dialog.h"
#include "app/main_dialog.h"
#include "app/server_list_model.h"
#include "app/server_list_view.h"
#include "servers/adapter_servers.h"

namespace vexor::app {

CMainDialogImpl::CMainDialogImpl(CMainDialog& dialog, const ServerListControls& controls)
    : dialog_(dialog),
      controls_(controls),
      servers_([this](const std::shared_ptr<ServerEntry>& entry) {
          if (resolvers_) resolvers_->StartResolver(entry);
      }),
      serverModel_(std::make_unique<CServerListModel>(servers_)) {}

CMainDialogImpl::~CMainDialogImpl() {
    // No lookup may post to the model once it is gone.
    if (resolvers_) resolvers_->DrainResolvers();
}

void CMainDialogImpl::InitServerColumns() {
    CServerListModel* model = serverModel_.get();
    // Runs on a resolver's thread under the resolvers' lock, never after DrainResolvers: it
    // only hands the entry to the model (which posts), and the model outlives the callbacks.
    resolvers_ = std::make_unique<CGetNameInfoThread>(
        [model](const std::shared_ptr<ServerEntry>& entry) { model->NameArrived(entry); },
        dialog_.Options().nameLookup ? dialog_.Options().nameLookup : NameLookup(SystemNameLookup));
    CServerListView* view = controls_.list;
    view->SetServerModel(model);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this] { OnServerSelectionChanged(); });
    // Names arrive by the thousand with a long list: the column is fitted a few times a second.
    QObject::connect(model, &CServerListModel::namesChanged, view, [view] { view->ScheduleNameColumnFit(); });
}

void CMainDialogImpl::LoadServers() {
    LoadServers(ReadCustomServers(IniProfile(dialog_.Options().profilePath)));
}

void CMainDialogImpl::LoadServers(const std::vector<ServerForm>& customServers) {
    const MainDialogOptions& options = dialog_.Options();
    serverModel_->Load(ReadAdapterServerAddresses(options.resolvConf, options.stubResolvConf), customServers);
    controls_.list->FitColumns();
    UpdateServerButtons();
}

bool CMainDialogImpl::SaveServers() {
    const std::string& path = dialog_.Options().profilePath;
    if (path.empty()) return false;  // no profile to keep them in
    IniProfile profile(path);
    if (servers_.SaveServers(profile)) return true;
    if (!saveFailureShown_ && dialog_.isVisible()) {
        saveFailureShown_ = true;  // once: every later save would fail alike
        QMessageBox box(QMessageBox::Warning, ApplicationTitle(), MessageCannotSave(QString::fromStdString(path)),
                        QMessageBox::Ok, &dialog_);
        box.setTextFormat(Qt::PlainText);  // a path is never mark-up
        box.exec();
    }
    return false;
}

int CMainDialogImpl::AddServer(const SocketAddress& address, int32_t fromAdapter) {
    return serverModel_->Add(address, fromAdapter, false);
}

void CMainDialogImpl::OnServerSelectionChanged() {
    if (serverModel_->Changing()) return;
    const int row = controls_.list->SelectedRow();
    // A row the core already holds as selected keeps its focus state (a moved row has none).
    if (row != servers_.Selected()) servers_.Select(row);
    UpdateServerButtons();
}

void CMainDialogImpl::UpdateServerButtons() {
    const ServerButtons b = servers_.UpdateServerButtons();
    controls_.deleteButton->setEnabled(b.deleteEnabled);
    controls_.upButton->setEnabled(b.upEnabled);
    controls_.downButton->setEnabled(b.downEnabled);
}

bool CMainDialogImpl::MoveServerUp() {
    if (!serverModel_->MoveUp()) return false;
    controls_.list->ClearCurrentRow();
    controls_.list->SelectRow(servers_.Selected());
    UpdateServerButtons();
    return true;
}

bool CMainDialogImpl::MoveServerDown() {
    if (!serverModel_->MoveDown()) return false;
    controls_.list->ClearCurrentRow();
    controls_.list->SelectRow(servers_.Selected());
    UpdateServerButtons();
    return true;
}

void CMainDialogImpl::OnAddServer() {
    CDnsAddressDialog ask(&dialog_, [this](const ServerForm& form) { return servers_.Contains(form); });
    if (ask.exec() != QDialog::Accepted) return;
    const int row = serverModel_->Add(ask.server, 0, true);
    controls_.list->SelectRow(row);
    controls_.list->FitColumns();
}

void CMainDialogImpl::OnDeleteServer() {
    if (!serverModel_->DeleteSelected()) return;
    controls_.list->ClearSelectedRow();
    UpdateServerButtons();
}

void CMainDialogImpl::OnRefresh() {
    SaveServers();
    // The list's own custom servers are what the profile now holds, so they are not read back;
    // and where the save failed, none is lost.
    LoadServers(servers_.CustomServers());
}

void CMainDialogImpl::Shutdown() {
    SaveServers();
    if (resolvers_) resolvers_->DrainResolvers();
}

}  // namespace vexor::app
