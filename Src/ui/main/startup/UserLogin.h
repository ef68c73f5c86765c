// The login window: a user name and a password, compared by the caller.
#pragma once

#include <string>

#include "ui/controls/forms/VexaCustomDialog.h"

class CUserLogin : public CVexaCustomDialog {
public:
    explicit CUserLogin(wxWindow* parent);

    // What was typed, after OK.
    const std::wstring& Username() const { return username_; }
    const std::wstring& Password() const { return password_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::wstring username_;
    std::wstring password_;
};
