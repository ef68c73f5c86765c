/*
 * Two small form dialogs over templates: one binds a folder, file-name rules and a subfolder flag
 * to their fields and offers a directory chooser, the other binds a password field and puts focus
 * on it. Each binds its members in OnInitDialog, after the base's own setup.
 */
#include "ui/dialogs/restore/AddFolderDlg.h"

#include <wx/dirdlg.h>

#include "res/templates/RestoreFileTemplates.h"

CAddFolderDlg::CAddFolderDlg(wxWindow* parent) : CVexaCustomDialog(AddFolderTemplate(), parent) {
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_FOLDER_BROWSE);
}

void CAddFolderDlg::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    BindString(IDC_FOLDER, Folder);
    BindString(IDC_RULES, Rules);
    BindInt(IDC_INCLUDE_SUBFOLDERS, IncludeSubfolders);
}

void CAddFolderDlg::OnBrowse() {
    // The chooser opens at whatever the folder field holds, and the field changes only when the
    // chooser ends with OK.
    wxDirDialog browser(this, wxString::FromUTF8("Please choose a directory:"),
                        wxString(FormView().GetText(IDC_FOLDER)), wxDD_DEFAULT_STYLE);
    if (browser.ShowModal() == wxID_OK) FormView().SetText(IDC_FOLDER, browser.GetPath().ToStdWstring());
}

// A password typed and then cancelled is no work to keep: the user chose to go without the file.
CEnterPassword::CEnterPassword(wxWindow* parent) : CVexaCustomDialog(EnterPasswordTemplate(), parent) {
    CancelWithoutAsking();
}

void CEnterPassword::OnInitDialog() {
    CVexaCustomDialog::OnInitDialog();
    BindString(IDC_PASSWORD, Password);
    if (wxWindow* edit = FormView().Window(IDC_PASSWORD)) edit->SetFocus();
}
