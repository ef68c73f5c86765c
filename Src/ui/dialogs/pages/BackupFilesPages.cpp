/*
 * Two wizard pages edit the task's file options: one covers where backup files go and how they are
 * compressed, the other covers uploading them. Each page binds the record's fields to its controls
 * and ties radio groups to the controls they enable. Sub-dialogs get a copy of part of the record
 * and write it back only on OK. The backup-file page keeps a note under the file row up to date:
 * on entry, and on each text or radio change, it snapshots the task table under its lock and asks
 * whether another task shares the chosen file or folder. Leaving a page runs its own checks first
 * and calls the base save only when they pass.
 */
#include "ui/dialogs/pages/BackupFilesPages.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>

#include <vector>

#include "core/program/TaskTable.h"

#include "res/templates/TaskPageIds.h"
#include "res/templates/TaskPageTemplates.h"
#include "ui/dialogs/connection/SettingsDialogs.h"
#include "ui/dialogs/pages/OptionDialogs.h"
#include "ui/dialogs/pages/TaskPageChecks.h"

CWizardBackupFilesPage::CWizardBackupFilesPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(BackupFilesPageTemplate(), sheet, parent) {}

// The base initialisation runs first, then the fields are bound and the "new files" and "same
// file" choices each enable only their own edit, browse and settings controls.
void CWizardBackupFilesPage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    TBackupFilesOptions& files = GetTaskRecord().BackupFilesOptions;
    BindInt(IDC_DATA_TO_NEW, files.DataToNew);
    BindString(IDC_NEW_FILES_FOLDER, files.DataToNewPath);
    BindString(IDC_SAME_FILE_PATH, files.DataToSameFilePath);
    BindInt(IDC_USE_LF, files.UserNReplaceRN);
    BindInt(IDC_USE_COMPRESS, files.UseCompress);
    AddButtonGroup({IDC_DATA_TO_NEW, IDC_DATA_TO_SAME, kEndOfIds});
    AddDependants(IDC_DATA_TO_NEW,
                  {IDC_NEW_FILES_FOLDER, IDC_NEW_FILES_FOLDER_BROWSE, IDC_BACKUP_FILE_SETTINGS, kEndOfIds});
    AddDependants(IDC_DATA_TO_SAME, {IDC_SAME_FILE_PATH, IDC_SAME_FILE_BROWSE, kEndOfIds});
    AddDependant(IDC_USE_COMPRESS, IDC_COMPRESS_SETTINGS);
    OnButton(IDC_NEW_FILES_FOLDER_BROWSE, [this] { Browse(IDC_NEW_FILES_FOLDER, true); });
    OnButton(IDC_SAME_FILE_BROWSE, [this] { Browse(IDC_SAME_FILE_PATH, false); });
    OnButton(IDC_COMPRESS_SETTINGS, [this] { OnCompressionSettings(); });
    OnButton(IDC_BACKUP_FILE_SETTINGS, [this] { OnBackupFileSettings(); });
    // Skip passes the event on to any other handler of the control, so refreshing the note is
    // added to the normal handling instead of replacing it.
    const auto changed = [this](wxCommandEvent& event) {
        event.Skip();
        UpdateSharedFileNote();
    };
    Bind(wxEVT_TEXT, changed, IDC_SAME_FILE_PATH);
    Bind(wxEVT_TEXT, changed, IDC_NEW_FILES_FOLDER);
    Bind(wxEVT_RADIOBUTTON, changed, IDC_DATA_TO_NEW);
    Bind(wxEVT_RADIOBUTTON, changed, IDC_DATA_TO_SAME);
}

int CWizardBackupFilesPage::EnterPage() {
    const int entered = CWizardPage::EnterPage();
    // The note is rebuilt on every entry as well as on edits, so it follows the current task list
    // and field text.
    UpdateSharedFileNote();
    return entered;
}

void CWizardBackupFilesPage::UpdateSharedFileNote() {
    auto* note = dynamic_cast<wxStaticText*>(FormView().Window(IDC_SAME_FILE_NOTE));
    if (!note) return;
    std::wstring text;
    const bool same = FormView().GetCheck(IDC_DATA_TO_SAME) == kChecked;
    const bool fresh = FormView().GetCheck(IDC_DATA_TO_NEW) == kChecked;
    // With neither choice checked the text stays empty and the note is hidden below.
    if (same || fresh) {
        std::vector<TTask> tasks;
        {
            // The tasks are copied while the table is locked; the lock ends with the block, so the
            // sharing checks run on the copy.
            const auto lock = tw::LockTaskTable();
            for (const CTaskListItem& item : g_TaskList) tasks.push_back(item.Task);
        }
        // The "same file" choice is tested first; otherwise the "new files" folder is checked
        // against the other tasks.
        text = same ? SharedFixedFileNote(tasks, GetTaskRecord().ID, FormView().GetText(IDC_SAME_FILE_PATH))
                    : SharedNewFilesNote(tasks, GetTaskRecord(), FormView().GetText(IDC_NEW_FILES_FOLDER));
    }
    // When the label and the visibility already match, nothing is redone, which avoids a relayout
    // on every keystroke.
    if (note->GetLabel() == wxString(text) && note->IsShown() == !text.empty()) return;
    note->SetLabel(wxString(text));
    // As wide as the file's row: the edit and its button.
    const wxWindow* edit = FormView().Window(IDC_SAME_FILE_PATH);
    const wxWindow* browse = FormView().Window(IDC_SAME_FILE_BROWSE);
    // If the edit's left is 10 and the button's right is 410, the width is 400; a missing control
    // gives 0, and any width not above 200 DIP falls back to 440 DIP.
    const int width = edit && browse ? browse->GetRect().GetRight() - edit->GetRect().GetLeft() : 0;
    note->Wrap(width > FromDIP(200) ? width : FromDIP(440));
    // A warning's red, light enough to read on a dark theme's background.
    const wxColour back = GetBackgroundColour();
    // The weights add up to 1000, so 128000 is a brightness of 128 on the 0–255 scale: black gives
    // 0 and counts as dark, while a grey of 128 gives exactly 128000 and counts as light.
    const bool dark = back.Red() * 299 + back.Green() * 587 + back.Blue() * 114 < 128000;
    note->SetForegroundColour(dark ? wxColour(0xFF, 0x80, 0x80) : wxColour(0xB0, 0x10, 0x10));
    note->Show(!text.empty());
    // Layout moves the controls below to make room for the note as it shows, hides or changes
    // height.
    Layout();
}

// A folder opens a directory dialog and a file opens a save dialog, both starting from the edit's
// current text; the edit changes only when the user confirms.
void CWizardBackupFilesPage::Browse(int editId, bool folder) {
    const wxString current(FormView().GetText(editId));
    if (folder) {
        wxDirDialog dialog(this, "Please choose a directory:", current);
        if (dialog.ShowModal() == wxID_OK) FormView().SetText(editId, dialog.GetPath().ToStdWstring());
        return;
    }
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxEmptyString, current, wxFileSelectorDefaultWildcardStr,
                        wxFD_SAVE);
    if (dialog.ShowModal() == wxID_OK) FormView().SetText(editId, dialog.GetPath().ToStdWstring());
}

void CWizardBackupFilesPage::OnBackupFileSettings() {
    // The page's own fields are written again from its controls when it is saved.
    TBackupFilesOptions& files = GetTaskRecord().BackupFilesOptions;
    COptionBackupFileDlg dialog(this);
    dialog.Logic.Files = files;
    // A cancel leaves the record as it was.
    if (dialog.ShowModal() == wxID_OK) files = dialog.Logic.Files;
}

void CWizardBackupFilesPage::OnCompressionSettings() {
    TCompress& compress = GetTaskRecord().BackupFilesOptions.Compress;
    COptionCompressionDlg dialog(this);
    dialog.Logic.Compress = compress;
    // The compression settings are copied back only on OK.
    if (dialog.ShowModal() == wxID_OK) compress = dialog.Logic.Compress;
}

int CWizardBackupFilesPage::ValidateAndSave() {
    // When the page's checks fail, 0 is returned and the base save is not run.
    if (!Passed(CheckBackupFilesPage(FormView(), GetTaskRecord().BackupFilesOptions))) return 0;
    return CWizardPage::ValidateAndSave();
}

CWizardUploadFilesPage::CWizardUploadFilesPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(UploadFilesPageTemplate(), sheet, parent) {}

void CWizardUploadFilesPage::OnInitDialog() {
    CWizardPage::OnInitDialog();
    TBackupFilesOptions& files = GetTaskRecord().BackupFilesOptions;
    BindInt(IDC_NO_UPLOAD, files.UseUpload);
    BindInt(IDC_UPLOAD_FTP, files.UseFTP);
    BindInt(IDC_UPLOAD_MAIL, files.UseSMTP);
    BindInt(IDC_DELETE_AFTER_UPLOAD, files.DeleteFileAfterUploaded);
    AddButtonGroup({IDC_NO_UPLOAD, IDC_UPLOAD, kEndOfIds});
    AddDependant(IDC_UPLOAD_FTP, IDC_FTP_SETTINGS);
    AddDependant(IDC_UPLOAD_MAIL, IDC_MAIL_SETTINGS);
    AddDependants(IDC_UPLOAD, {IDC_UPLOAD_FTP, IDC_UPLOAD_MAIL, IDC_DELETE_AFTER_UPLOAD, kEndOfIds});
    OnButton(IDC_FTP_SETTINGS, [this] { EditFtpSettings(this, GetTaskRecord().BackupFilesOptions.FtpConnect); });
    OnButton(IDC_MAIL_SETTINGS, [this] { OnMailSettings(); });
}

void CWizardUploadFilesPage::OnMailSettings() {
    TBackupFilesOptions& files = GetTaskRecord().BackupFilesOptions;
    COptionSmtpDlg dialog(this);
    // The task's own mail: always in use and checked whole, without the run-log choices of the
    // program's error mail.
    dialog.Logic.GlobalMode = 0;
    dialog.Logic.SMTP = files.SMTP;
    dialog.Logic.Email = files.Email;
    // On cancel neither the SMTP nor the mail record is touched.
    if (dialog.ShowModal() != wxID_OK) return;
    files.SMTP = dialog.Logic.SMTP;
    files.Email = dialog.Logic.Email;
}

int CWizardUploadFilesPage::ValidateAndSave() {
    // The upload checks run before the base page saves the bound values.
    if (!Passed(CheckUploadPage(FormView(), GetTaskRecord().BackupFilesOptions))) return 0;
    return CWizardPage::ValidateAndSave();
}
