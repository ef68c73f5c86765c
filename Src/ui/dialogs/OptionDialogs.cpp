/*
 * Builds each option dialog on its template and its logic object, and binds its buttons and combo
 * boxes to that logic. In every dialog, OnInitDialog first lets the base set up the form and then
 * calls Logic.Load to fill the controls. Most of the dialogs close on OK only when Logic.Ok
 * reports no failed check; the work-for dialog closes in every case.
 */
#include "ui/dialogs/OptionDialogs.h"

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/OptionDialogIds.h"
#include "res/templates/OptionTemplates.h"
#include "ui/controls/UiMessageBox.h"
#include "ui/dialogs/SettingsDialogs.h"

namespace {

// Every Reset to default button reloads the dialog's controls from fresh values.
template <class Dialog>
void BindReset(Dialog& dialog) {
    // The handler captures the dialog by reference; the binding belongs to the dialog, so the two
    // are destroyed together.
    dialog.Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.Logic.Reset(); }, IDC_RESET_DEFAULT);
}

}  // namespace

COptionGeneralDlg::COptionGeneralDlg(wxWindow* parent)
    : COptionDialog(OptionGeneralTemplate(), parent), Logic(*this) {
    // This does not use BindReset because the hot-key control keeps its own display, which must
    // also show the default key after a reset.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            Logic.Reset();
            // hotKey_ exists only after OnInitDialog has found the hot-key edit.
            if (hotKey_) hotKey_->SetHotKey(Logic.HotKeyWord);
        },
        IDC_RESET_DEFAULT);
}

void COptionGeneralDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    Logic.Load();
    // The hot-key control wraps the template's text edit, and each key the user sets is written
    // straight into Logic.HotKeyWord.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(FormView().Window(IDC_HOT_KEY))) {
        hotKey_ = std::make_unique<CHotKeyCtrl>(*edit, [this](int word) { Logic.HotKeyWord = word; });
        // Load has to run first so that this shows the loaded key.
        hotKey_->SetHotKey(Logic.HotKeyWord);
    }
}

void COptionGeneralDlg::OnOK() {
    if (Passed(Logic.Ok())) COptionDialog::OnOK();
}

COptionDataFolderDlg::COptionDataFolderDlg(wxWindow* parent)
    : COptionDialog(OptionDataFolderTemplate(), parent), Logic(*this) {
    BindReset(*this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_DATA_FOLDER_BROWSE);
}

void COptionDataFolderDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    Logic.Load();
}

void COptionDataFolderDlg::OnOK() {
    if (Passed(Logic.Ok())) COptionDialog::OnOK();
}

void COptionDataFolderDlg::OnBrowse() {
    // Browsing starts at the folder currently typed in the field.
    wxDirDialog browse(this, L"Please choose a directory:", FormView().GetText(IDC_DATA_FOLDER));
    if (browse.ShowModal() == wxID_OK) FormView().SetText(IDC_DATA_FOLDER, browse.GetPath().ToStdWstring());
}

COptionTaskLogsDlg::COptionTaskLogsDlg(wxWindow* parent)
    : COptionDialog(OptionTaskLogsTemplate(), parent), Logic(*this) {
    BindReset(*this);
}

void COptionTaskLogsDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    Logic.Load();
}

void COptionTaskLogsDlg::OnOK() {
    if (Passed(Logic.Ok())) COptionDialog::OnOK();
}

COptionWorkForDlg::COptionWorkForDlg(wxWindow* parent)
    : COptionDialog(OptionWorkForTemplate(), parent), Logic(*this) {
    BindReset(*this);
}

void COptionWorkForDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    // The options are loaded for the user who is running the application.
    Logic.Load(CurrentUserName());
}

void COptionWorkForDlg::OnOK() {
    // Unlike the other dialogs, this one closes whatever Logic.Ok returns; a true result only adds
    // the restart notice.
    if (Logic.Ok()) {
        tw::ui::ShowMessage(L"You have already changed the Work For options.\n\nPlease close the application and "
                            L"restart up it.",
                            wxOK | wxICON_INFORMATION, this);
    }
    COptionDialog::OnOK();
}

COptionSmtpDlg::COptionSmtpDlg(wxWindow* parent) : COptionDialog(OptionSmtpTemplate(), parent), Logic(*this) {
    // The proxy dialog edits Logic.SMTP.ProxyServer, and the edit is taken back only when that
    // dialog ends with OK.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditProxyServer(this, Logic.SMTP.ProxyServer); },
         IDC_PROXY_OPTIONS);
}

void COptionSmtpDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    Logic.Load();
}

void COptionSmtpDlg::OnOK() {
    if (Passed(Logic.Ok())) COptionDialog::OnOK();
}

COptionCompressionDlg::COptionCompressionDlg(wxWindow* parent)
    : COptionDialog(OptionCompressionTemplate(), parent), Logic(*this) {
    // Each change of format runs the logic's format rule again at once, before OK.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { Logic.ApplyFormatRule(); }, IDC_COMPRESS_FORMAT);
}

void COptionCompressionDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    Logic.Load();
}

void COptionCompressionDlg::OnOK() {
    if (Passed(Logic.Ok())) COptionDialog::OnOK();
}
