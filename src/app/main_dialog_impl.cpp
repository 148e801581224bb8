#include "app/main_dialog_impl.h"

#include <arpa/inet.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include "app/dump_list_ctrl.h"
#include "app/main_dialog.h"
#include "app/query_type_table.h"
#include "codec/type_names.h"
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
    dialog->reverseCombo->setCurrentIndex(0);
    dialog->outputList->InitColumn();
}

// --- server list ------------------------------------------------------------------------------

void CMainDialogImpl::InitServerColumns() {
    QTreeWidget* list = dialog->serverList;
    SetUpCheckList(list);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Address"), QStringLiteral("Name")});
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 110);
}

void CMainDialogImpl::LoadServers() {
    QTreeWidget* list = dialog->serverList;
    list->clear();
    const MainDialogOptions& options = dialog->Options();
    for (const in_addr& server : ReadAdapterServers(options.resolvConf, options.stubResolvConf)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr = server;
        const int row = AddServer(address, 1);
        list->topLevelItem(row)->setCheckState(0, Qt::Checked);
    }
    list->resizeColumnToContents(0);
}

int CMainDialogImpl::AddServer(const sockaddr_in& address, int32_t fromAdapter) {
    QTreeWidget* list = dialog->serverList;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    auto* row = new QTreeWidgetItem(QStringList{QString::fromLatin1(text), QString()});
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
    row->setCheckState(0, Qt::Unchecked);
    row->setData(0, Qt::UserRole, static_cast<uint>(address.sin_addr.s_addr));
    row->setData(1, Qt::UserRole, fromAdapter);
    list->addTopLevelItem(row);
    return list->indexOfTopLevelItem(row);
}

void CMainDialogImpl::Shutdown() {}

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
                                     std::pair{GroupOther, QStringLiteral("Other")}}) {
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
    QTreeWidgetItem* groupItem = list->topLevelItem(group == GroupCommon ? 0 : 1);
    if (groupItem == nullptr) return -1;
    auto* row = new QTreeWidgetItem(QStringList{FromUtf16(mnemonic), FromUtf16(description)});
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
    row->setCheckState(0, Qt::Unchecked);
    row->setData(0, Qt::UserRole, static_cast<uint>(code));
    groupItem->addChild(row);
    const int before = group == GroupCommon ? 0 : list->topLevelItem(0)->childCount();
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
