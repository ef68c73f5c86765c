// Every modal dialog of the program as it opens and closes (the toolkit's modal hook), so that
// the end of the program (a SIGTERM or SIGHUP, the session manager's end) can end them all,
// innermost first, and destroy the main window only once their loops have unwound: a dialog
// lives on the stack of the code that runs it and is a child of the window, so destroying the
// window under a running loop frees it twice.
#pragma once

#include <wx/modalhook.h>
#include <wx/timer.h>

#include <functional>
#include <vector>

class wxDialog;

class CModalDialogs : public wxModalDialogHook {
public:
    CModalDialogs();
    ~CModalDialogs() override;
    CModalDialogs(const CModalDialogs&) = delete;
    CModalDialogs& operator=(const CModalDialogs&) = delete;

    // Ends every open modal dialog, innermost first (each returns wxID_CANCEL to the code that
    // runs it; a wait is asked to end through its own cancel), makes every dialog that would open from now on return
    // wxID_CANCEL at once, and runs `unwound` from the event loop once no modal dialog is open any more.
    void EndAllThen(std::function<void()> unwound);
    bool AnyOpen() const { return !open_.empty(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    void EndInnermost();
    void OnTick();

    std::vector<wxDialog*> open_;  // in the order they opened
    bool ending_ = false;
    std::function<void()> unwound_;
    wxTimer timer_;
};
