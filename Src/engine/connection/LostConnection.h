// The errors that say a connection is gone: the server went away, shut down or ended it. Nothing
// more can be read or run on it, and every later statement would fail with "server has gone away".
#pragma once

namespace tw {

bool IsLostConnection(unsigned number);

}  // namespace tw
