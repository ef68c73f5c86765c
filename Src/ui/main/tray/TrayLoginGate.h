// The login asked before the window comes back from the notification area: at most one at a
// time, asked again after a wrong try has been told, given up by any other way of closing.
#pragma once

#include <functional>
#include <optional>
#include <string>

class CTrayLoginGate {
public:
    struct TTyped {
        std::wstring Username;
        std::wstring Password;
    };
    // Shows the login; what was typed after OK, nullopt for any other end.
    using TAsk = std::function<std::optional<TTyped>()>;
    // Tells the user that what was typed is wrong, before the login is asked again.
    using TTell = std::function<void()>;

    // True at once when the window is shown or the options set no login; false while a login
    // of this gate is already open.
    bool Check(bool windowShown, const TAsk& ask, const TTell& tellWrong = {});
    bool LoginOpen() const { return loginOpen_; }

private:
    bool loginOpen_ = false;
};
