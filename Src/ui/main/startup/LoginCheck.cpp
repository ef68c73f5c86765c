/*
 * Asks for the login before the main window is made. Once a clear password from older options has
 * matched, it is stored hashed in the shared options and in their file.
 */
#include "ui/main/startup/LoginCheck.h"

#include <wx/msgdlg.h>

#include "core/program/ProgramGlobals.h"
#include "stores/LoginPassword.h"
#include "stores/OptionsFile.h"
#include "stores/StorePaths.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/main/startup/UserLogin.h"

namespace {

void StoreLegacyPasswordHashed(const std::wstring& clear) {
    // The copy is changed, put back as the shared options and then written to the options file, so
    // both hold the hashed password.
    TOptions options = tw::CopyOptions();
    SetLoginPassword(options, clear);
    tw::ReplaceOptions(options);
    SaveOptions(tw::OptionsFilePath(), options);
}

}  // namespace

bool CheckLogin(wxWindow* owner) {
    // The options are read once, so every try, each in a new login window, is checked against this
    // copy.
    const TOptions options = tw::CopyOptions();
    if (options.Username.empty() && options.Password.empty()) return true;
    for (;;) {
        CUserLogin login(owner);
        if (login.ShowModal() != wxID_OK) return false;
        if (tw::LoginMatches(options, login.Username(), login.Password())) {
            if (!tw::IsHashedLoginPassword(options.Password)) StoreLegacyPasswordHashed(login.Password());
            return true;
        }
        TellWrongLogin(owner);
    }
}

void TellWrongLogin(wxWindow* owner) {
    // Without an owner, not over the main window either (it may be minimised, and its dialogs
    // out of sight with it).
    const long parent = owner ? 0 : wxDIALOG_NO_PARENT;
    tw::ui::ShowMessage("Incorrect Username or Password. Please try again.", wxOK | wxICON_WARNING | parent, owner);
}
