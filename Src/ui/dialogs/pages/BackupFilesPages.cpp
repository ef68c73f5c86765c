#include "ui/dialogs/pages/BackupFilesPages.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include "res/templates/TaskPageIds.h"
#include "res/templates/TaskPageTemplates.h"
#include "ui/dialogs/connection/SettingsDialogs.h"
#include "ui/dialogs/pages/OptionDialogs.h"
#include "ui/dialogs/pages/TaskPageChecks.h"

CWizardBackupFilesPage::CWizardBackupFilesPage(CTaskSheet& sheet, wxWindow* parent)
    : CWizardPage(BackupFilesPageTemplate(), sheet, parent) {}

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
}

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
    if (dialog.ShowModal() == wxID_OK) files = dialog.Logic.Files;
}

void CWizardBackupFilesPage::OnCompressionSettings() {
    TCompress& compress = GetTaskRecord().BackupFilesOptions.Compress;
    COptionCompressionDlg dialog(this);
    dialog.Logic.Compress = compress;
    if (dialog.ShowModal() == wxID_OK) compress = dialog.Logic.Compress;
}

int CWizardBackupFilesPage::ValidateAndSave() {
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
    if (dialog.ShowModal() != wxID_OK) return;
    files.SMTP = dialog.Logic.SMTP;
    files.Email = dialog.Logic.Email;
}

int CWizardUploadFilesPage::ValidateAndSave() {
    if (!Passed(CheckUploadPage(FormView(), GetTaskRecord().BackupFilesOptions))) return 0;
    return CWizardPage::ValidateAndSave();
}
