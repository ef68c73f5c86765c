#include "ui/main/startup/UserLogin.h"

#include "res/templates/StartupTemplates.h"

// A password typed and then cancelled is no work to keep: the user chose not to log in.
CUserLogin::CUserLogin(wxWindow* parent) : CVexaCustomDialog(LoginDialogTemplate(), parent) { CancelWithoutAsking(); }

void CUserLogin::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    if (wxWindow* user = FormView().Window(kLoginUsername)) user->SetFocus();
}

void CUserLogin::OnOK() {
    username_ = FormView().GetText(kLoginUsername);
    password_ = FormView().GetText(kLoginPassword);
    CVexaCustomDialog::OnOK();
}
