// Tells whether a connection accepted on a loopback listener comes from this process.
#pragma once

#include <sys/socket.h>

namespace tw {

// True when one of this process's own sockets is connected from `peer` (the other end of an
// accepted connection) to `listener` (the address it was accepted on): the connection was
// made by this process, not by another program or user on the machine.
bool IsOwnConnection(const sockaddr_storage& peer, const sockaddr_storage& listener);

}  // namespace tw
