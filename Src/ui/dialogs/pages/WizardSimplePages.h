// The first page of the wizard, the page that names the task and the summary before Finish.
#pragma once

#include "ui/dialogs/pages/TaskSummary.h"
#include "ui/dialogs/pages/WizardPage.h"

class CWizardWelcomePage : public CWizardPage {
public:
    CWizardWelcomePage(CTaskSheet& sheet, wxWindow* parent);

protected:
    void OnInitDialog() override;

private:
    void PaintPicture();

    wxBitmap picture_;
};

class CWizardTaskNamePage : public CWizardPage {
public:
    CWizardTaskNamePage(CTaskSheet& sheet, wxWindow* parent);

    int EnterPage() override;
    int ValidateAndSave() override;

protected:
    void OnInitDialog() override;
};

class CWizardTaskInformationPage : public CWizardPage {
public:
    CWizardTaskInformationPage(CTaskSheet& sheet, wxWindow* parent);

    int EnterPage() override;

protected:
    void OnInitDialog() override;

private:
    TSummaryFacts GatherFacts();
};

// "Create a new task to automatically " + the type name with its first letter in lower case +
// " on schedule."
std::wstring WelcomeSentence(const std::wstring& typeName);
