#include "app/main_dialog_impl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include "app/app_strings.h"
#include "app/dns_address_dialog.h"
#include "app/dump_list_ctrl.h"
#include "app/main_dialog.h"
#include "app/query_type_table.h"
#include "app/server_list_model.h"
#include "app/server_list_view.h"
#include "wire/type_names.h"
#include "servers/adapter_servers.h"

namespace vexor::app {

namespace {

QString FromUtf16(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

void SetUpCheckList(QTreeWidget* list) {
    list->setHeaderHidden(true);  // the column headings are never shown
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false);
}

}  // namespace

void CMainDialogImpl::InitControls() {
    InitServerColumns();
    InitTypeColumns();
    dialog->timeoutEdit->setMaxLength(2);
    dialog->nameEdit->setMaxLength(255);
    LoadServers();
    FillQueryTypes();
    dialog->timeoutEdit->setText(QStringLiteral("2"));
    dialog->recursionCheck->setChecked(true);
    dialog->tcpRetryCheck->setChecked(true);
    dialog->onePerTypeCheck->setChecked(true);  // servers refuse a message with more than one question
    dialog->reverseCombo->setCurrentIndex(0);
    dialog->outputList->InitColumn();
}

// --- server list ------------------------------------------------------------------------------

CMainDialogImpl::CMainDialogImpl(CMainDialog* dialog)
    : dialog(dialog),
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
        dialog->Options().nameLookup ? dialog->Options().nameLookup : NameLookup(SystemNameLookup));
    CServerListView* view = dialog->serverList;
    view->SetServerModel(model);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this] { OnServerSelectionChanged(); });
    // Names arrive by the thousand with a long list: the column is fitted a few times a second.
    QObject::connect(model, &CServerListModel::namesChanged, view, [view] { view->ScheduleNameColumnFit(); });
}

void CMainDialogImpl::LoadServers() {
    LoadServers(ReadCustomServers(IniProfile(dialog->Options().profilePath)));
}

void CMainDialogImpl::LoadServers(const std::vector<SocketAddress>& customServers) {
    const MainDialogOptions& options = dialog->Options();
    serverModel_->Load(ReadAdapterServerAddresses(options.resolvConf, options.stubResolvConf), customServers);
    dialog->serverList->FitColumns();
    UpdateServerButtons();
}

bool CMainDialogImpl::SaveServers() {
    const std::string& path = dialog->Options().profilePath;
    if (path.empty()) return false;  // no profile to keep them in
    IniProfile profile(path);
    if (servers_.SaveServers(profile)) return true;
    if (!saveFailureShown_ && dialog->isVisible()) {
        saveFailureShown_ = true;  // once: every later save would fail alike
        QMessageBox box(QMessageBox::Warning, ApplicationTitle(), MessageCannotSave(QString::fromStdString(path)),
                        QMessageBox::Ok, dialog);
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
    const int row = dialog->serverList->SelectedRow();
    // A row the core already holds as selected keeps its focus state (a moved row has none).
    if (row != servers_.Selected()) servers_.Select(row);
    UpdateServerButtons();
}

void CMainDialogImpl::UpdateServerButtons() {
    const ServerButtons b = servers_.UpdateServerButtons();
    dialog->deleteButton->setEnabled(b.deleteEnabled);
    dialog->upButton->setEnabled(b.upEnabled);
    dialog->downButton->setEnabled(b.downEnabled);
}

bool CMainDialogImpl::MoveServerUp() {
    if (!serverModel_->MoveUp()) return false;
    dialog->serverList->ClearCurrentRow();
    dialog->serverList->SelectRow(servers_.Selected());
    UpdateServerButtons();
    return true;
}

bool CMainDialogImpl::MoveServerDown() {
    if (!serverModel_->MoveDown()) return false;
    dialog->serverList->ClearCurrentRow();
    dialog->serverList->SelectRow(servers_.Selected());
    UpdateServerButtons();
    return true;
}

void CMainDialogImpl::OnAddServer() {
    CDnsAddressDialog ask(dialog);
    if (ask.exec() != QDialog::Accepted) return;
    const int row = serverModel_->Add(ask.address, 0, true);
    dialog->serverList->SelectRow(row);
    dialog->serverList->FitColumns();
}

void CMainDialogImpl::OnDeleteServer() {
    if (!serverModel_->DeleteSelected()) return;
    dialog->serverList->ClearSelectedRow();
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

// --- query type picker ------------------------------------------------------------------------

void CMainDialogImpl::InitTypeColumns() {
    QTreeWidget* list = dialog->typeList;
    SetUpCheckList(list);
    list->setItemsExpandable(false);
    list->setIndentation(6);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Description")});
    list->setColumnWidth(0, 80);
    list->setColumnWidth(1, 110);
    QFont groupFont = list->font();
    groupFont.setBold(true);
    for (const auto& [id, header] : {std::pair{GroupCommon, QStringLiteral("Common")},
                                     std::pair{GroupOther, QStringLiteral("Other")},
                                     std::pair{GroupNewer, QStringLiteral("Newer")}}) {
        auto* group = new QTreeWidgetItem(QStringList{header});
        group->setFlags(Qt::ItemIsEnabled);
        group->setData(0, Qt::UserRole, id);
        group->setFont(0, groupFont);
        group->setForeground(0, list->palette().brush(QPalette::Link));
        list->addTopLevelItem(group);
        group->setFirstColumnSpanned(true);
        group->setExpanded(true);
    }
}

void CMainDialogImpl::FillQueryTypes() {
    QTreeWidget* list = dialog->typeList;
    list->setUpdatesEnabled(false);
    for (int g = 0; g < list->topLevelItemCount(); ++g) qDeleteAll(list->topLevelItem(g)->takeChildren());
    for (const QueryTypeEntry& entry : QueryTypeTable()) AddQueryType(entry.group, entry.code, entry.description);
    list->resizeColumnToContents(0);
    list->setColumnWidth(0, list->columnWidth(0) + 8);
    list->setUpdatesEnabled(true);
}

int CMainDialogImpl::AddQueryType(int group, uint16_t code, const char16_t* description) {
    const char16_t* mnemonic = TypeName(code);
    if (mnemonic == nullptr) return -1;
    QTreeWidget* list = dialog->typeList;
    const int groupIndex = group - GroupCommon;  // the groups are in the order of their ids
    QTreeWidgetItem* groupItem = list->topLevelItem(groupIndex);
    if (groupItem == nullptr) return -1;
    auto* row = new QTreeWidgetItem(QStringList{FromUtf16(mnemonic), FromUtf16(description)});
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
    row->setCheckState(0, Qt::Unchecked);
    row->setData(0, Qt::UserRole, static_cast<uint>(code));
    // The column is narrower than the longer descriptions, and the settings column keeps its width.
    if (description && *description) row->setToolTip(1, FromUtf16(description));
    groupItem->addChild(row);
    int before = 0;
    for (int g = 0; g < groupIndex; ++g) before += list->topLevelItem(g)->childCount();
    return before + groupItem->indexOfChild(row);
}

int CMainDialogImpl::TypeRowCount() const {
    int count = 0;
    for (int g = 0; g < dialog->typeList->topLevelItemCount(); ++g) count += dialog->typeList->topLevelItem(g)->childCount();
    return count;
}

QTreeWidgetItem* CMainDialogImpl::TypeRow(int row) const {
    if (row < 0) return nullptr;
    for (int g = 0; g < dialog->typeList->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = dialog->typeList->topLevelItem(g);
        if (row < group->childCount()) return group->child(row);
        row -= group->childCount();
    }
    return nullptr;
}

// --- output -------------------------------------------------------------------------------------

void CMainDialogImpl::ResetOutput(bool clear) { dialog->outputList->ResetView(clear); }

}  // namespace vexor::app
