#include "servers/server_list.h"

#include <algorithm>
#include <map>
#include <limits>
#include <optional>

#include "servers/server_address.h"
#include "servers/server_form.h"
#include "text/text_encoding.h"

namespace vexor {

namespace {

constexpr std::u16string_view kPlainPrefix = u"Server";
constexpr std::u16string_view kEncryptedPrefix = u"EncryptedServer";
constexpr std::u16string_view kEncryptedRowPrefix = u"EncryptedServerRow";

// The index of a key written as prefix + "%d" (without leading zeros), or -1.
long ServerKeyIndex(const std::u16string& key, std::u16string_view prefix) {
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
    return AddServer(PlainServerForm(address), fromAdapter);
}

int ServerList::AddServer(const ServerForm& form, int32_t fromAdapter) {
    auto entry = std::make_shared<ServerEntry>(form, fromAdapter);
    rows_.push_back(ServerRow{entry, false});
    rowOf_[entry.get()] = static_cast<int>(rows_.size()) - 1;
    if (form.HasHostName()) entry->SetName(Utf8ToUtf16(form.host));
    else if (startResolver_) startResolver_(entry);
    return static_cast<int>(rows_.size()) - 1;
}

void ServerList::Clear() {
    for (ServerRow& row : rows_) row.entry->Detach();
    rows_.clear();
    rowOf_.clear();
    selected_ = -1;
    selectedFocused_ = false;
}

namespace {

int CountKey(const ProfileKeys& keys, std::u16string_view name) {
    for (const auto& kv : keys)
        if (ProfileNamesMatch(kv.first, name)) return ParseProfileInt(kv.second);
    return 0;
}

// The values of prefix + "%d" below `count` that the section really holds, by index; a huge
// count costs nothing.
std::map<long, const std::u16string*> IndexedValues(const ProfileKeys& keys, std::u16string_view prefix, int count) {
    std::map<long, const std::u16string*> values;
    if (count <= 0) return values;
    for (const auto& kv : keys) {
        const long index = ServerKeyIndex(kv.first, prefix);
        if (index >= 0 && index < count) values.emplace(index, &kv.second);
    }
    return values;
}

std::optional<ServerForm> ProfileServer(const std::u16string& value) {
    return ParseServerForm(value, PlainAddressRules::Classic).form;
}

}  // namespace

std::vector<ServerForm> ReadCustomServers(const IniProfile& profile) {
    // One read of the section.
    const ProfileKeys keys = profile.ReadSection(kCustomServersSection);
    std::vector<ServerForm> plain;
    for (const auto& [index, value] : IndexedValues(keys, kPlainPrefix, CountKey(keys, u"Count")))
        if (std::optional<ServerForm> form = ProfileServer(*value)) plain.push_back(std::move(*form));

    const int encryptedCount = CountKey(keys, u"EncryptedCount");
    const auto rows = IndexedValues(keys, kEncryptedRowPrefix, encryptedCount);
    std::multimap<long, ServerForm> encrypted;  // by row, then key order
    for (const auto& [index, value] : IndexedValues(keys, kEncryptedPrefix, encryptedCount)) {
        std::optional<ServerForm> form = ProfileServer(*value);
        if (!form) continue;
        const auto row = rows.find(index);
        const long at = row == rows.end() ? std::numeric_limits<long>::max() : std::max(0, ParseProfileInt(*row->second));
        encrypted.emplace(at, std::move(*form));
    }

    std::vector<ServerForm> out;
    out.reserve(plain.size() + encrypted.size());
    auto next = encrypted.begin();
    for (ServerForm& form : plain) {
        for (; next != encrypted.end() && next->first <= static_cast<long>(out.size()); ++next) out.push_back(next->second);
        out.push_back(std::move(form));
    }
    for (; next != encrypted.end(); ++next) out.push_back(next->second);
    return out;
}

void ServerList::LoadServers(const std::vector<SocketAddress>& adapterServers,
                             const std::vector<ServerForm>& customServers) {
    Clear();
    rows_.reserve(adapterServers.size() + customServers.size());
    rowOf_.reserve(adapterServers.size() + customServers.size());
    for (const SocketAddress& a : adapterServers) SetChecked(AddServer(a, 1), true);
    for (const ServerForm& form : customServers) SetChecked(AddServer(form, 0), true);
}

void ServerList::LoadServers(const std::vector<SocketAddress>& adapterServers, const IniProfile& profile) {
    LoadServers(adapterServers, ReadCustomServers(profile));
}

std::vector<ServerForm> ServerList::CustomServers() const {
    std::vector<ServerForm> out;
    for (const ServerRow& row : rows_)
        if (row.entry->fromAdapter == 0) out.push_back(row.entry->form);
    return out;
}

namespace {

std::u16string Numbered(std::u16string_view prefix, int n) {
    std::u16string key(prefix);
    const std::string digits = std::to_string(n);
    key.append(digits.begin(), digits.end());
    return key;
}

}  // namespace

bool ServerList::SaveServers(IniProfile& profile) const {
    ProfileKeys keys;
    ProfileKeys encrypted;
    int plain = 0;
    int custom = 0;
    for (const ServerRow& row : rows_) {
        if (row.entry->fromAdapter != 0) continue;
        const ServerForm& form = row.entry->form;
        if (form.Encrypted()) {
            const int n = static_cast<int>(encrypted.size() / 2);
            encrypted.emplace_back(Numbered(kEncryptedPrefix, n), Utf8ToUtf16(FormatServerForm(form)));
            encrypted.emplace_back(Numbered(kEncryptedRowPrefix, n), Numbered(u"", custom));
        } else {
            keys.emplace_back(Numbered(kPlainPrefix, plain++), ListServerAddressText(row.entry->address));
        }
        ++custom;
    }
    keys.emplace_back(u"Count", Numbered(u"", plain));
    // A profile that never held an encrypted server keeps its bytes as they were.
    if (!encrypted.empty() || CountKey(profile.ReadSection(kCustomServersSection), u"EncryptedCount") != 0) {
        keys.insert(keys.end(), encrypted.begin(), encrypted.end());
        keys.emplace_back(u"EncryptedCount", Numbered(u"", static_cast<int>(encrypted.size() / 2)));
    }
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

bool ServerList::Contains(const ServerForm& form) const {
    const std::string text = FormatServerForm(form);
    return std::any_of(rows_.begin(), rows_.end(),
                       [&](const ServerRow& row) { return FormatServerForm(row.entry->form) == text; });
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
    if (column == 0)
        return entry.form.Encrypted() ? Utf8ToUtf16(FormatServerForm(entry.form)) : ListServerAddressText(entry.address);
    if (column == 1) {
        std::u16string name = entry.Name();
        return name.empty() ? std::u16string(u"Unknow") : name;
    }
    return {};
}

}  // namespace vexor
