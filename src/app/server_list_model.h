#pragma once
#include <QAbstractTableModel>

#include <memory>
#include <mutex>
#include <vector>

#include "servers/server_list.h"

namespace vexor::app {

// The rows of the core server list as the list view sees them: column 0 the address with the
// row's tick, column 1 the host name. The core list is the only record of rows, ticks and
// order; every change to it goes through the operations below so the view follows.
class CServerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // True for a custom server's row (drawn in the custom colour).
    static constexpr int CustomRole = Qt::UserRole + 1;

    explicit CServerListModel(ServerList& servers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    ServerList& Servers() const { return servers_; }
    // True while the model changes the core list: the view's selection is not the core's then.
    bool Changing() const { return changing_; }

    void Load(const std::vector<SocketAddress>& adapterServers, const std::vector<ServerForm>& customServers);
    // Writes the custom servers to the profile (see ServerList::SaveServers).
    bool Save(IniProfile& profile);
    int Add(const SocketAddress& address, int32_t fromAdapter, bool checked);
    int Add(const ServerForm& form, int32_t fromAdapter, bool checked);
    bool DeleteSelected();
    bool MoveUp();
    bool MoveDown();
    // A resolver wrote a new name into this entry; callable on any thread. Names that arrive
    // together are taken on the window thread in one go: constant work for each, one repaint
    // and one namesChanged for them all.
    void NameArrived(std::shared_ptr<ServerEntry> entry);

signals:
    // Rows still listed got new names.
    void namesChanged();

private:
    bool Moved(bool moved, int first, int last);
    void TakeArrivedNames();

    ServerList& servers_;
    bool changing_ = false;
    std::mutex arrivedMutex_;
    std::vector<std::shared_ptr<ServerEntry>> arrived_;  // guarded by arrivedMutex_
};

}  // namespace vexor::app
