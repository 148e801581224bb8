#pragma once
#include "net/socket.h"
#include "net/socket_address.h"
#include "net/stop_signal.h"

namespace vexor {

// Connects a non-blocking stream socket to the server and waits until the connection is made or
// has failed, or the stop is given (`stopped`: it won). 0 once connected, else the errno value.
int ConnectStream(const Socket& socket, const SocketAddress& server, const StopSignal& stop, bool& stopped);

}  // namespace vexor
