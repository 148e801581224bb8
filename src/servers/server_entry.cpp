#include "servers/server_entry.h"

namespace vexor {

std::u16string ServerEntry::Name() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return name_;
}

bool ServerEntry::SetName(std::u16string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (detached_) return false;
    name_.assign(name.substr(0, 255));
    return true;
}

void ServerEntry::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    detached_ = true;
}

bool ServerEntry::Detached() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return detached_;
}

}  // namespace vexor
