// The editor of one MySQL connection as other dialogs place it inside themselves: a notebook
// whose one page is the connection page. The page edits a copy; the host reads it back with
// SaveConnection, and hears of every edit once the page is initialised.
#pragma once

#include <wx/notebook.h>

#include <functional>

#include "ui/controls/forms/VexaCustomPage.h"
#include "ui/dialogs/connection/MysqlGeneralLogic.h"

class COptionMysqlGeneralDlg : public CVexaCustomPage {
public:
    explicit COptionMysqlGeneralDlg(wxWindow* parent);
    CMysqlGeneralLogic Logic;
    // Called for every edit after initialisation (the host's WM_CONNECTION_CHANGED).
    std::function<void()> OnConnectionChanged;
    // Called whenever the settings the page holds change: an edit, the SSL or SSH settings
    // ended with OK, or another connection shown.
    std::function<void()> OnShownSettingsChanged;

    // Shows that connection in place of the edited one: one change, not one per field.
    void ShowConnection(const TConnection& connection);

    // 1 when valid; else the warning was shown and its control focused.
    int ValidateSettings(int skipUsername);
    // The field that wants the keys first (the user name or the password while empty); nullptr
    // when none does.
    wxWindow* InitialFocus();

protected:
    void OnInitDialog() override;

private:
    void Changed();
    void ShownSettingsChanged();
    void FitToShownRows();
    void OnTestConnection();
    void OnSslSettings();
    void OnSshSettings();

    int initialised_ = 0;
    int initialFocus_ = 0;
};

class CMysqlOptionTab : public wxNotebook {
public:
    // Made inside `place` (the host's placeholder) with the connection to edit; `owner` hears
    // of the edits.
    CMysqlOptionTab(wxWindow* place, const TConnection& connection, std::function<void()> onChanged);

    void SaveConnection(TConnection& out);
    int ValidateActivePage(int skipUsername);
    COptionMysqlGeneralDlg& Page() { return *page_; }

private:
    COptionMysqlGeneralDlg* page_;  // owned by the notebook
};
