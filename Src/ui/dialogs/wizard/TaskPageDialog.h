// One task page in a dialog of its own, with the page's save behind OK: how ui-shot and the
// window tests show a page without walking the wizard to it.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/dialogs/pages/WizardPage.h"

class CTaskPageDialog : public wxDialog, public CTaskSheet {
public:
    // The page edits `task` in place.
    CTaskPageDialog(wxWindow* parent, int templateId, TTask& task, bool editMode = false);

    CWizardPage* Page() const { return page_; }

    TTask& GetTaskRecord() override { return task_; }
    bool IsEditMode() const override { return editMode_; }
    const std::wstring& TypeName() const override { return typeName_; }
    wxWindow* SheetWindow() override { return this; }
    void SendToSheet(unsigned message, int value) override { Sent.emplace_back(message, value); }

    // What the page sent to its sheet, in order.
    std::vector<std::pair<unsigned, int>> Sent;

private:
    void OnOk();

    TTask& task_;
    bool editMode_;
    std::wstring typeName_;
    CWizardPage* page_ = nullptr;
};
