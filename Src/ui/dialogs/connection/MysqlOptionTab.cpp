#include "ui/dialogs/connection/MysqlOptionTab.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/ConnectionTemplates.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/controls/texts/UiStringTable.h"
#include "ui/dialogs/connection/ConnectWaitDlg.h"
#include "ui/dialogs/connection/MyErrorMsBox.h"
#include "ui/dialogs/connection/SettingsDialogs.h"
#include "ui/dialogs/options/OptionDialog.h"

COptionMysqlGeneralDlg::COptionMysqlGeneralDlg(wxWindow* parent)
    : CVexaCustomPage(MysqlGeneralTemplate(), parent), Logic(*this) {
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnTestConnection(); }, IDC_TEST_CONNECTION);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSslSettings(); }, IDC_SSL_SETTINGS);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSshSettings(); }, IDC_SSH_SETTINGS);
    const auto changed = [this](wxCommandEvent& event) {
        event.Skip();
        Changed();
    };
    Bind(wxEVT_TEXT, changed);
    Bind(wxEVT_COMBOBOX, changed);
    Bind(wxEVT_CHECKBOX, changed);
    // The edit takes the step itself; the step's up or down event still reaches the page.
    const auto stepped = [this](wxSpinEvent& event) {
        event.Skip();
        Changed();
    };
    Bind(wxEVT_SPIN_UP, stepped);
    Bind(wxEVT_SPIN_DOWN, stepped);
}

void COptionMysqlGeneralDlg::OnInitDialog() {
    CVexaCustomPage::OnInitDialog();
    if (const auto focus = Logic.Load()) initialFocus_ = *focus;
    FitToShownRows();
    // A page of a sheet that is not shown takes no focus: keys would go to a hidden field. Its
    // sheet asks for the field when it shows the page.
    wxWindow* control = InitialFocus();
    bool shown = control != nullptr;
    for (wxWindow* window = control; shown && window && !window->IsTopLevel(); window = window->GetParent()) {
        shown = window->IsShown();
    }
    if (shown) control->SetFocus();
    initialised_ = 1;
}

void COptionMysqlGeneralDlg::FitToShownRows() {
    // The rows of the transports this system lacks show only for a stored choice: the page is as
    // large as the rows it shows ask for at each layout (no least size fixed when its texts came,
    // which a sheet on a narrow screen could not narrow), and the windows around it measure it
    // again.
    if (!GetSizer()) return;
    SetMinSize(wxDefaultSize);
    InvalidateBestSize();
    if (wxWindow* parent = GetParent()) parent->Layout();
}

wxWindow* COptionMysqlGeneralDlg::InitialFocus() {
    wxWindow* control = initialFocus_ != 0 ? FormView().Window(initialFocus_) : nullptr;
    return control && control->IsEnabled() ? control : nullptr;
}

void COptionMysqlGeneralDlg::Changed() {
    if (initialised_ != 1) return;
    if (OnConnectionChanged) OnConnectionChanged();
    ShownSettingsChanged();
}

void COptionMysqlGeneralDlg::ShownSettingsChanged() {
    if (OnShownSettingsChanged) OnShownSettingsChanged();
}

void COptionMysqlGeneralDlg::ShowConnection(const TConnection& connection) {
    // While the fields fill, what they hold is half the old connection and half the new one.
    initialised_ = 0;
    if (auto* charsets = dynamic_cast<wxComboBox*>(FormView().Window(IDC_CHARSET))) charsets->Clear();
    Logic.Connection = connection;
    Logic.Load();
    FitToShownRows();
    initialised_ = 1;
    Changed();
}

int COptionMysqlGeneralDlg::ValidateSettings(int skipUsername) {
    const TCheckResult check = Logic.ValidateSettings(skipUsername != 0);
    if (!check) return 1;
    ShowCheckFailure(FormView(), *check, this);
    return 0;
}

void COptionMysqlGeneralDlg::OnTestConnection() {
    if (ValidateSettings(0) == 0) return;
    // The test connects with what the page shows, the character set included.
    Logic.Store();
    TConnectWork work;
    work.Connection = Logic.Connection;
    work.VersionOnly = 1;
    if (RunCatalogueWait(this, work) != wxID_OK) {
        if (!work.Cancelled) ShowConnectionError(this, work.ErrorNo, work.ErrorText);
        return;
    }
    tw::ui::ShowMessage(
        wxString(L"Successfully connected to the MySQL server!\n\nMySQL version: " + work.ServerVersion),
        wxOK | wxICON_INFORMATION, this);
}

void COptionMysqlGeneralDlg::OnSslSettings() {
    COptionSslDlg dialog(this);
    dialog.Logic.Ssl = Logic.Connection.SSLOptions;
    dialog.Logic.VerifyServerCert = Logic.Connection.SSLVerifyServerCert;
    if (dialog.ShowModal() != wxID_OK) return;
    Logic.Connection.SSLOptions = dialog.Logic.Ssl;
    Logic.Connection.SSLVerifyServerCert = dialog.Logic.VerifyServerCert;
    ShownSettingsChanged();
}

void COptionMysqlGeneralDlg::OnSshSettings() {
    COptionSshDlg dialog(this);
    dialog.Logic.Ssh = Logic.Connection.SSHOptions;
    if (dialog.ShowModal() != wxID_OK) return;
    Logic.Connection.SSHOptions = dialog.Logic.Ssh;
    ShownSettingsChanged();
}

CMysqlOptionTab::CMysqlOptionTab(wxWindow* place, const TConnection& connection, std::function<void()> onChanged)
    : wxNotebook(place, wxID_ANY), page_(new COptionMysqlGeneralDlg(this)) {
    page_->Logic.Connection = connection;
    page_->OnConnectionChanged = std::move(onChanged);
    page_->InitDialog();
    std::wstring label = g_UiStringTable.GetGroup(L"MID_213").GetText(IDD_OPTION_MYSQL_GENERAL);
    if (label.empty()) label = MysqlGeneralTemplate().Caption;
    AddPage(page_, wxString(label), true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(this, 1, wxEXPAND);
    place->SetSizer(sizer);
}

void CMysqlOptionTab::SaveConnection(TConnection& out) {
    page_->Logic.Store();
    out = page_->Logic.Connection;
    out.UseODBC = 0;
}

int CMysqlOptionTab::ValidateActivePage(int skipUsername) {
    const int valid = page_->ValidateSettings(skipUsername);
    if (valid == 1) page_->SetFocus();
    return valid;
}
