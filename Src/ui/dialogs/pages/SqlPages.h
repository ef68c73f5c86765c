// The SQL pages: the script of a type-6 task, split into its statements when the page is left,
// and the statements every other task runs before it starts and after it ends.
#pragma once

#include "ui/dialogs/pages/WizardPage.h"

class wxTextCtrl;

// The four buttons of one script box: Select All, Empty, Paste from clipboard, Add from a file.
struct TScriptButtons {
    int Edit, SelectAll, Empty, Paste, AddFile;
};

class CScriptPage : public CWizardPage {
public:
    using CWizardPage::CWizardPage;

protected:
    void WireScriptBox(const TScriptButtons& box);
    // Before a paste into the box; the execute page moves the caret to the end there when the
    // user last worked in the other box.
    virtual void BeforePaste(wxTextCtrl&) {}

private:
    wxTextCtrl* Box(int id);
    void Paste(int id);
    void AddFile(int id);
};

class CWizardEnterSqlPage : public CScriptPage {
public:
    CWizardEnterSqlPage(CTaskSheet& sheet, wxWindow* parent);
    int EnterPage() override;
    int ValidateAndSave() override;

protected:
    void OnInitDialog() override;
};

class CWizardExecuteSqlPage : public CScriptPage {
public:
    CWizardExecuteSqlPage(CTaskSheet& sheet, wxWindow* parent);
    int ValidateAndSave() override;

protected:
    void OnInitDialog() override;
    void BeforePaste(wxTextCtrl& box) override;

private:
    int lastFocused_ = 0;  // 0 the "before" box, 1 the "after" box
};
