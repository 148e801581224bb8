#include "app/server_list_model.h"

#include <algorithm>

namespace vexor::app {

CServerListModel::CServerListModel(ServerList& servers, QObject* parent) : QAbstractTableModel(parent), servers_(servers) {}

int CServerListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : servers_.Count(); }

int CServerListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant CServerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= servers_.Count()) return {};
    switch (role) {
        case Qt::DisplayRole:
            // Plain text only: a host name comes from a DNS reply.
            return QString::fromStdU16String(servers_.DisplayText(index.row(), index.column()));
        case Qt::CheckStateRole:
            if (index.column() != 0) return {};
            return servers_.Row(index.row()).checked ? Qt::Checked : Qt::Unchecked;
        case CustomRole:
            return servers_.Row(index.row()).entry->fromAdapter == 0;
        default:
            return {};
    }
}

bool CServerListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || index.row() >= servers_.Count())
        return false;
    servers_.SetChecked(index.row(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CServerListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

void CServerListModel::Load(const std::vector<SocketAddress>& adapterServers,
                            const std::vector<ServerForm>& customServers) {
    changing_ = true;
    beginResetModel();
    servers_.LoadServers(adapterServers, customServers);
    endResetModel();
    changing_ = false;
}

bool CServerListModel::Save(IniProfile& profile) {
    // A save may add rows (servers added to the profile meanwhile): the view starts over.
    changing_ = true;
    beginResetModel();
    const bool saved = servers_.SaveServers(profile);
    endResetModel();
    changing_ = false;
    return saved;
}

int CServerListModel::Add(const SocketAddress& address, int32_t fromAdapter, bool checked) {
    return Add(PlainServerForm(address), fromAdapter, checked);
}

int CServerListModel::Add(const ServerForm& form, int32_t fromAdapter, bool checked) {
    const int row = servers_.Count();
    beginInsertRows(QModelIndex(), row, row);
    servers_.AddServer(form, fromAdapter);
    servers_.SetChecked(row, checked);
    endInsertRows();
    return row;
}

bool CServerListModel::DeleteSelected() {
    const int s = servers_.Selected();
    if (s < 0 || s >= servers_.Count()) return false;
    // The view drops its selection of the row first; that must not reach the core before the
    // core has deleted the row.
    changing_ = true;
    beginRemoveRows(QModelIndex(), s, s);
    servers_.DeleteSelected();
    endRemoveRows();
    changing_ = false;
    return true;
}

bool CServerListModel::MoveUp() {
    const int s = servers_.Selected();
    return Moved(servers_.MoveServerUp(), s - 1, s);
}

bool CServerListModel::MoveDown() {
    const int s = servers_.Selected();
    return Moved(servers_.MoveServerDown(), s, s + 1);
}

bool CServerListModel::Moved(bool moved, int first, int last) {
    // Entries and ticks changed places between two rows; the rows themselves stay.
    if (moved) emit dataChanged(index(first, 0), index(last, 1));
    return moved;
}

void CServerListModel::NameArrived(std::shared_ptr<ServerEntry> entry) {
    bool first;
    {
        std::lock_guard<std::mutex> lock(arrivedMutex_);
        first = arrived_.empty();
        arrived_.push_back(std::move(entry));
    }
    // One queued call takes every name that arrives until it runs.
    if (first) QMetaObject::invokeMethod(this, [this] { TakeArrivedNames(); }, Qt::QueuedConnection);
}

void CServerListModel::TakeArrivedNames() {
    std::vector<std::shared_ptr<ServerEntry>> taken;
    {
        std::lock_guard<std::mutex> lock(arrivedMutex_);
        taken.swap(arrived_);
    }
    int first = -1, last = -1;
    for (const std::shared_ptr<ServerEntry>& entry : taken) {
        const int row = servers_.IndexOf(entry.get());
        if (row < 0) continue;  // its row went away meanwhile
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first < 0) return;
    emit dataChanged(index(first, 1), index(last, 1), {Qt::DisplayRole});
    emit namesChanged();
}

}  // namespace vexor::app
