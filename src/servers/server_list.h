#pragma once
#include <netinet/in.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "servers/ini_profile.h"
#include "servers/server_entry.h"

namespace vexor {

struct ServerRow {
    std::shared_ptr<ServerEntry> entry;
    bool checked = false;
};

struct ServerButtons {
    bool deleteEnabled = false;
    bool upEnabled = false;
    bool downEnabled = false;
};

// The rows of the server list, their ticks and the selection; the list view draws from it.
// Rows own their entries; a row that goes away detaches its entry, so a late name lookup for
// it writes nothing.
class ServerList {
public:
    // Called for every row added, to start its name lookup.
    using StartResolver = std::function<void(const std::shared_ptr<ServerEntry>&)>;

    explicit ServerList(StartResolver startResolver = {}) : startResolver_(std::move(startResolver)) {}
    ~ServerList();

    int AddServer(const SocketAddress& address, int32_t fromAdapter);
    // A server known by its host name gets that name at once and no reverse lookup.
    int AddServer(const ServerForm& form, int32_t fromAdapter);
    void Clear();
    // The system's servers first, then the custom servers; every row ticked.
    void LoadServers(const std::vector<SocketAddress>& adapterServers, const std::vector<ServerForm>& customServers);
    void LoadServers(const std::vector<SocketAddress>& adapterServers, const IniProfile& profile);
    // Custom rows (ticked or not) in one write: the plain ones as Server0.. (dotted IPv4, or
    // RFC 5952 IPv6 with its "%zone") and Count, the encrypted ones as EncryptedServer0.. (their
    // URL), EncryptedServerRow0.. (their place among the custom rows) and EncryptedCount. So a
    // program that knows only plain servers reads and rewrites its keys and leaves the others
    // as they are. False when the profile could not be written; it is then as it was.
    bool SaveServers(IniProfile& profile) const;
    // The custom rows' servers in list order.
    std::vector<ServerForm> CustomServers() const;

    bool DeleteSelected();
    bool MoveServerUp();
    bool MoveServerDown();
    ServerButtons UpdateServerButtons() const;

    int Count() const { return static_cast<int>(rows_.size()); }
    const ServerRow& Row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    // Whether a row asks this server already (the same form: scheme, address or host, port, path).
    bool Contains(const ServerForm& form) const;
    // The row that holds the entry, or -1 when none does any more; constant time.
    int IndexOf(const ServerEntry* entry) const;
    void SetChecked(int index, bool checked);
    int Selected() const { return selected_; }
    void Select(int index);  // -1 for none
    bool SelectedFocused() const { return selectedFocused_; }

    // Column 0: the address; column 1: the name, or "Unknow" while it is empty.
    std::u16string DisplayText(int index, int column) const;

private:
    bool Swap(int a, int b);

    StartResolver startResolver_;
    std::vector<ServerRow> rows_;
    std::unordered_map<const ServerEntry*, int> rowOf_;
    int selected_ = -1;
    bool selectedFocused_ = false;
};

// The section and keys of the custom servers in the profile.
inline constexpr char16_t kCustomServersSection[] = u"CUSTOM SERVERS";

// The valid custom servers the profile lists (see ServerList::SaveServers): the plain ones in key
// order, each encrypted one put back at its row (after them when its row lies beyond); values
// that are no server are skipped.
std::vector<ServerForm> ReadCustomServers(const IniProfile& profile);

}  // namespace vexor
