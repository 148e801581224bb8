#include "servers/server_list.h"

#include <algorithm>
#include <map>
#include <optional>

#include "servers/server_address.h"

namespace vexor {

namespace {

// The index of a key written as "Server%d" (without leading zeros), or -1.
long ServerKeyIndex(const std::u16string& key) {
    static constexpr std::u16string_view prefix = u"Server";
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 10) return -1;
    if (!ProfileNamesMatch(std::u16string_view(key).substr(0, prefix.size()), prefix)) return -1;
    const std::u16string_view digits = std::u16string_view(key).substr(prefix.size());
    if (digits.size() > 1 && digits[0] == u'0') return -1;
    long value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

}  // namespace

ServerList::~ServerList() { Clear(); }

int ServerList::AddServer(const SocketAddress& address, int32_t fromAdapter) {
    auto entry = std::make_shared<ServerEntry>(address, fromAdapter);
    rows_.push_back(ServerRow{entry, false});
    rowOf_[entry.get()] = static_cast<int>(rows_.size()) - 1;
    if (startResolver_) startResolver_(entry);
    return static_cast<int>(rows_.size()) - 1;
}

void ServerList::Clear() {
    for (ServerRow& row : rows_) row.entry->Detach();
    rows_.clear();
    rowOf_.clear();
    selected_ = -1;
    selectedFocused_ = false;
}

std::vector<SocketAddress> ReadCustomServers(const IniProfile& profile) {
    std::vector<SocketAddress> out;
    // One read of the section; only the "Server%d" keys below Count that the file really holds
    // are visited, so a huge Count costs nothing.
    const ProfileKeys keys = profile.ReadSection(kCustomServersSection);
    int count = 0;
    for (const auto& kv : keys) {
        if (ProfileNamesMatch(kv.first, u"Count")) {
            count = ParseProfileInt(kv.second);
            break;
        }
    }
    if (count <= 0) return out;
    std::map<long, const std::u16string*> servers;
    for (const auto& kv : keys) {
        const long index = ServerKeyIndex(kv.first);
        if (index >= 0 && index < count) servers.emplace(index, &kv.second);
    }
    for (const auto& [index, value] : servers)
        if (std::optional<SocketAddress> address = ParseListServerAddress(*value)) out.push_back(*address);
    return out;
}

void ServerList::LoadServers(const std::vector<SocketAddress>& adapterServers,
                             const std::vector<SocketAddress>& customServers) {
    Clear();
    rows_.reserve(adapterServers.size() + customServers.size());
    rowOf_.reserve(adapterServers.size() + customServers.size());
    for (const SocketAddress& a : adapterServers) SetChecked(AddServer(a, 1), true);
    for (const SocketAddress& a : customServers) SetChecked(AddServer(a, 0), true);
}

void ServerList::LoadServers(const std::vector<SocketAddress>& adapterServers, const IniProfile& profile) {
    LoadServers(adapterServers, ReadCustomServers(profile));
}

std::vector<SocketAddress> ServerList::CustomServers() const {
    std::vector<SocketAddress> out;
    for (const ServerRow& row : rows_)
        if (row.entry->fromAdapter == 0) out.push_back(row.entry->address);
    return out;
}

bool ServerList::SaveServers(IniProfile& profile) const {
    ProfileKeys keys;
    int k = 0;
    for (const ServerRow& row : rows_) {
        if (row.entry->fromAdapter != 0) continue;
        std::u16string key = u"Server";
        const std::string n = std::to_string(k++);
        key.append(n.begin(), n.end());
        keys.emplace_back(std::move(key), ListServerAddressText(row.entry->address));
    }
    const std::string count = std::to_string(k);
    keys.emplace_back(u"Count", std::u16string(count.begin(), count.end()));
    // The whole section in one write of the file.
    return profile.WriteSection(kCustomServersSection, keys);
}

bool ServerList::DeleteSelected() {
    if (selected_ < 0 || selected_ >= Count()) return false;
    rows_[static_cast<size_t>(selected_)].entry->Detach();
    rowOf_.erase(rows_[static_cast<size_t>(selected_)].entry.get());
    rows_.erase(rows_.begin() + selected_);
    for (int i = selected_; i < Count(); ++i) rowOf_[rows_[static_cast<size_t>(i)].entry.get()] = i;
    selected_ = -1;
    selectedFocused_ = false;
    return true;
}

bool ServerList::Swap(int a, int b) {
    std::swap(rows_[static_cast<size_t>(a)], rows_[static_cast<size_t>(b)]);
    rowOf_[rows_[static_cast<size_t>(a)].entry.get()] = a;
    rowOf_[rows_[static_cast<size_t>(b)].entry.get()] = b;
    selected_ = b;
    selectedFocused_ = false;  // the moved row is selected, not focused
    return true;
}

bool ServerList::MoveServerUp() {
    if (selected_ <= 0 || selected_ >= Count()) return false;
    return Swap(selected_, selected_ - 1);
}

bool ServerList::MoveServerDown() {
    if (selected_ < 0 || selected_ >= Count() - 1) return false;
    return Swap(selected_, selected_ + 1);
}

ServerButtons ServerList::UpdateServerButtons() const {
    ServerButtons b;
    const bool any = selected_ >= 0 && selected_ < Count();
    b.deleteEnabled = any;
    b.upEnabled = any && selected_ > 0;
    b.downEnabled = any && selected_ < Count() - 1;
    return b;
}

int ServerList::IndexOf(const ServerEntry* entry) const {
    const auto found = rowOf_.find(entry);
    return found == rowOf_.end() ? -1 : found->second;
}

void ServerList::SetChecked(int index, bool checked) {
    if (index >= 0 && index < Count()) rows_[static_cast<size_t>(index)].checked = checked;
}

void ServerList::Select(int index) {
    selected_ = (index >= 0 && index < Count()) ? index : -1;
    selectedFocused_ = selected_ >= 0;
}

std::u16string ServerList::DisplayText(int index, int column) const {
    if (index < 0 || index >= Count()) return {};
    const ServerEntry& entry = *rows_[static_cast<size_t>(index)].entry;
    if (column == 0) return ListServerAddressText(entry.address);
    if (column == 1) {
        std::u16string name = entry.Name();
        return name.empty() ? std::u16string(u"Unknow") : name;
    }
    return {};
}

}  // namespace vexor
