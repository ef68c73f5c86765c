/*
 * Builds the option dialogs around their logic objects. Most constructors bind the Reset to
 * default button, plus any extra buttons, to calls on the logic. The general dialog wraps its
 * hot-key edit so that each key change is written to the logic and a reset is pushed back into the
 * edit. The Work For dialog loads its logic with the current user name and, when saving succeeds,
 * tells the user to restart.
 */
#include "ui/dialogs/pages/OptionDialogs.h"

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "res/templates/ConnectionDialogIds.h"
#include "res/templates/OptionDialogIds.h"
#include "res/templates/OptionTemplates.h"
#include "ui/controls/forms/UiMessageBox.h"
#include "ui/dialogs/connection/SettingsDialogs.h"

namespace {

// Every Reset to default button reloads the dialog's controls from fresh values.
template <class Dialog>
void BindReset(Dialog& dialog) {
    // The handler captures the dialog by reference; it is bound on that same dialog, so it cannot
    // outlive it.
    dialog.Bind(
        wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.Logic.Reset(); }, IDC_RESET_DEFAULT);
}

}  // namespace

COptionGeneralDlg::COptionGeneralDlg(wxWindow* parent) : CLogicDialog(OptionGeneralTemplate(), parent) {
    // This dialog needs its own reset handler because the hot key is not a bound field: after
    // Reset the wrapper must be shown the restored word.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            Logic.Reset();
            // hotKey_ stays null when the edit was not found as a text control.
            if (hotKey_) hotKey_->SetHotKey(Logic.HotKeyWord);
        },
        IDC_RESET_DEFAULT);
}

void COptionGeneralDlg::OnInitDialog() {
    CLogicDialog::OnInitDialog();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(FormView().Window(IDC_HOT_KEY))) {
        // Every key change goes straight into Logic.HotKeyWord, and the edit then shows the word
        // loaded so far.
        hotKey_ = std::make_unique<CHotKeyCtrl>(*edit, [this](int word) { Logic.HotKeyWord = word; });
        hotKey_->SetHotKey(Logic.HotKeyWord);
    }
}

COptionDataFolderDlg::COptionDataFolderDlg(wxWindow* parent) : CLogicDialog(OptionDataFolderTemplate(), parent) {
    BindReset(*this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_DATA_FOLDER_BROWSE);
}

void COptionDataFolderDlg::OnBrowse() {
    // The directory dialog starts at the folder currently typed in the edit.
    wxDirDialog browse(this, L"Please choose a directory:", FormView().GetText(IDC_DATA_FOLDER));
    if (browse.ShowModal() == wxID_OK) FormView().SetText(IDC_DATA_FOLDER, browse.GetPath().ToStdWstring());
}

COptionTaskLogsDlg::COptionTaskLogsDlg(wxWindow* parent) : CLogicDialog(OptionTaskLogsTemplate(), parent) {
    BindReset(*this);
}

COptionWorkForDlg::COptionWorkForDlg(wxWindow* parent) : COptionDialog(OptionWorkForTemplate(), parent), Logic(*this) {
    BindReset(*this);
}

void COptionWorkForDlg::OnInitDialog() {
    COptionDialog::OnInitDialog();
    Logic.Load(CurrentUserName());
    // The first choice now names the user: make room for the longer text.
    if (wxSizer* sizer = GetSizer()) {
        // SetSizeHints recomputes the minimum size from the sizer, so the dialog can grow to fit
        // the longer first choice.
        sizer->SetSizeHints(this);
        Layout();
    }
}

void COptionWorkForDlg::OnOK() {
    // The restart notice appears only when Ok() returns true; the base OnOK runs in both cases.
    if (Logic.Ok()) {
        tw::ui::ShowMessage(
            L"You have already changed the Work For options.\n\nPlease close the application and "
            L"start it again.",
            wxOK | wxICON_INFORMATION, this);
    }
    COptionDialog::OnOK();
}

COptionSmtpDlg::COptionSmtpDlg(wxWindow* parent) : CLogicDialog(OptionSmtpTemplate(), parent) {
    // The proxy dialog edits the logic's SMTP proxy record directly.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EditProxyServer(this, Logic.SMTP.ProxyServer); }, IDC_PROXY_OPTIONS);
}

COptionCompressionDlg::COptionCompressionDlg(wxWindow* parent) : CLogicDialog(OptionCompressionTemplate(), parent) {
    // Each new choice in the format combo box reapplies the logic's format rule.
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { Logic.ApplyFormatRule(); }, IDC_COMPRESS_FORMAT);
}

COptionMysqlAdvDlg::COptionMysqlAdvDlg(wxWindow* parent) : CLogicDialog(OptionMysqlAdvTemplate(), parent) {
    BindReset(*this);
}

COptionRestoreAdvDlg::COptionRestoreAdvDlg(wxWindow* parent) : CLogicDialog(OptionRestoreAdvTemplate(), parent) {
    BindReset(*this);
}

COptionBackupDlg::COptionBackupDlg(wxWindow* parent) : CLogicDialog(OptionBackupTemplate(), parent) {}

COptionBackupFileDlg::COptionBackupFileDlg(wxWindow* parent) : CLogicDialog(OptionBackupFileTemplate(), parent) {
    BindReset(*this);
}

CEnterDatabaseDlg::CEnterDatabaseDlg(wxWindow* parent) : CLogicDialog(EnterDatabaseTemplate(), parent) {}

void CEnterDatabaseDlg::OnInitDialog() {
    CLogicDialog::OnInitDialog();
    // Focus is put on the name edit so the user can type at once.
    if (wxWindow* edit = FormView().Window(IDC_DATABASE_NAME)) edit->SetFocus();
}

CBackupTablespacesDlg::CBackupTablespacesDlg(wxWindow* parent) : CLogicDialog(BackupTablespacesTemplate(), parent) {}
