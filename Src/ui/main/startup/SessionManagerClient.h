// The desktop session's question at log-off: GTK passes no such question on, so the program
// speaks XSMP to the session manager itself when SESSION_MANAGER names one. The manager's
// messages are read on the user-interface thread, between its events.
#pragma once

#include <wx/timer.h>

#include <functional>
#include <memory>

class CSessionManagerClient {
public:
    // Whether the session may end (a question may be asked); false cancels the log-off.
    using TQuery = std::function<bool()>;
    // The session ends now.
    using TEnd = std::function<void()>;

    CSessionManagerClient(TQuery query, TEnd end);
    ~CSessionManagerClient();
    CSessionManagerClient(const CSessionManagerClient&) = delete;
    CSessionManagerClient& operator=(const CSessionManagerClient&) = delete;

    bool Connected() const;

private:
    struct Connection;
    void Poll();

    std::unique_ptr<Connection> connection_;
    wxTimer poll_;
};
