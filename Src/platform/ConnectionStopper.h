// Lets another thread end a connection's wait for the server. The client library offers no
// safe way to interrupt a blocked read, so the stopper shuts the socket down: every pending
// and later read or write on it fails at once, and freeing a half-read result then costs
// nothing instead of reading the rest of a table.
#pragma once

#include <mutex>

namespace tw {

class ConnectionStopper {
public:
    // The socket of a connection just opened; a stop that came while it was opening takes
    // effect here.
    void Attach(int socket);
    // Called before the connection closes its socket, so that a stop never touches a file
    // descriptor that the process may already have reused.
    void Detach();
    // Any thread, any time: shuts the attached socket down, or the next one attached.
    void Stop();
    bool Stopped() const;
    // Forgets an earlier stop: a new connect is a new start.
    void Rearm();

private:
    void ShutDownLocked();

    mutable std::mutex mutex_;
    int socket_ = -1;
    bool stopped_ = false;
};

}  // namespace tw
