#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "net/socket_address.h"
#include "servers/server_form.h"

namespace vexor {

// The record behind one server row. Shared between the row and the row's name resolver: the
// resolver may outlive the row, so the row marks the entry detached when it lets go of it and
// the resolver then writes nothing.
class ServerEntry {
public:
    // A plain server (UDP, with the retry over TCP) at this address.
    ServerEntry(const SocketAddress& address, int32_t fromAdapter)
        : fromAdapter(fromAdapter), form(PlainServerForm(address)), address(address) {}
    // A server in any form; one known by its host name has an empty `address`.
    ServerEntry(const ServerForm& form, int32_t fromAdapter)
        : fromAdapter(fromAdapter), form(form), address(form.address.value_or(SocketAddress())) {}

    const int32_t fromAdapter;  // 1 = the system's server, 0 = custom
    const ServerForm form;      // how it is asked
    const SocketAddress address;  // IPv4 or IPv6 (with its zone) and the form's port

    // A complete copy of the name (at most 255 units), never a text being written.
    std::u16string Name() const;
    // Sets the name unless the row has let go of the entry; false when it had.
    bool SetName(std::u16string_view name);
    void Detach();
    bool Detached() const;

private:
    mutable std::mutex mutex_;
    std::u16string name_;
    bool detached_ = false;
};

}  // namespace vexor
