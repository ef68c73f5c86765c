#include "ui/main/startup/UserLogin.h"

#include "res/templates/StartupTemplates.h"

CUserLogin::CUserLogin(wxWindow* parent) : CVexaCustomDialog(LoginDialogTemplate(), parent) {}

void CUserLogin::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    if (wxWindow* user = FormView().Window(kLoginUsername)) user->SetFocus();
}

void CUserLogin::OnOK() {
    username_ = FormView().GetText(kLoginUsername);
    password_ = FormView().GetText(kLoginPassword);
    CVexaCustomDialog::OnOK();
}
