// The read-only list of a restore task's backup files, shown when every item of the files is
// restored.
#pragma once

#include <vector>

#include "core/records/BackupFileRecords.h"
#include "ui/dialogs/pages/WizardPage.h"

class CVexaGridCtrl;

class CWizardBackupFilesViewPage : public CWizardPage {
public:
    CWizardBackupFilesViewPage(CTaskSheet& sheet, wxWindow* parent);

    int EnterPage() override;
    int AfterShowPage() override;

    CVexaGridCtrl* Grid() const { return grid_; }

protected:
    void OnInitDialog() override;

private:
    CVexaGridCtrl* grid_ = nullptr;
    std::vector<TBackupFileItem> items_;
};
