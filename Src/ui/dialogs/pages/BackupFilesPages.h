// The backup-file page (where the files of a type-0 task go, and their compression) and the
// upload page (FTP, mail, the local copies afterwards). Both edit the task's file options.
#pragma once

#include "ui/dialogs/pages/WizardPage.h"

class CWizardBackupFilesPage : public CWizardPage {
public:
    CWizardBackupFilesPage(CTaskSheet& sheet, wxWindow* parent);
    int EnterPage() override;
    int ValidateAndSave() override;

protected:
    void OnInitDialog() override;

private:
    void Browse(int editId, bool folder);
    // Shows, under the file, whether another task backs up to the same fixed file.
    void UpdateSharedFileNote();
    void OnCompressionSettings();
    void OnBackupFileSettings();
};

class CWizardUploadFilesPage : public CWizardPage {
public:
    CWizardUploadFilesPage(CTaskSheet& sheet, wxWindow* parent);
    int ValidateAndSave() override;

protected:
    void OnInitDialog() override;

private:
    void OnMailSettings();
};
