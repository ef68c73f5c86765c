/*
 * Asks for the login before the window returns from the notification area: it asks again after
 * each wrong try, and a flag stops a second login from opening while one is already shown.
 */
#include "ui/main/tray/TrayLoginGate.h"

#include "core/program/ProgramGlobals.h"
#include "stores/LoginPassword.h"

bool CTrayLoginGate::Check(bool windowShown, const TAsk& ask, const TTell& tellWrong) {
    // The options are copied once, so the whole login is checked against the same username and
    // password.
    const TOptions options = tw::CopyOptions();
    if (windowShown || (options.Username.empty() && options.Password.empty())) return true;
    // A call made while ask() is still showing its login gives up at once.
    if (loginOpen_) return false;
    loginOpen_ = true;
    // The flag falls whichever way the login ends.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{loginOpen_};
    for (;;) {
        const std::optional<TTyped> typed = ask();
        if (!typed) return false;
        if (tw::LoginMatches(options, typed->Username, typed->Password)) return true;
        if (tellWrong) tellWrong();
    }
}
