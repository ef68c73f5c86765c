// The scheduler page: by hand or on a schedule, the kind with the dialog of its settings, the
// begin date and the end.
#pragma once

#include "ui/dialogs/pages/WizardPage.h"

class wxDatePickerCtrl;

class CWizardTaskSchedulerPage : public CWizardPage {
public:
    CWizardTaskSchedulerPage(CTaskSheet& sheet, wxWindow* parent);
    int EnterPage() override;
    int ValidateAndSave() override;

protected:
    void OnInitDialog() override;

private:
    void OnKindSettings(int kind);
    void ShowDates();

    wxDatePickerCtrl* begin_ = nullptr;
    wxDatePickerCtrl* end_ = nullptr;
};
