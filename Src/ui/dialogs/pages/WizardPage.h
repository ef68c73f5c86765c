// The base of every page of the wizard and of the task editor. A page reaches the task it
// edits through its sheet, so the wizard and the editor host the same pages.
#pragma once

#include <string>

#include "core/records/TaskRecord.h"
#include "ui/controls/forms/VexaCustomPage.h"
#include "ui/dialogs/options/OptionValidators.h"
#include "ui/dialogs/pages/SheetMessages.h"

class wxWindow;

// What a page may ask of the sheet that hosts it.
class CTaskSheet {
public:
    virtual TTask& GetTaskRecord() = 0;
    // True in the editor (an existing task), false in the wizard.
    virtual bool IsEditMode() const = 0;
    // The task type's display name (empty in the editor).
    virtual const std::wstring& TypeName() const = 0;
    // The sheet's window: the parent of message boxes and waits.
    virtual wxWindow* SheetWindow() = 0;
    // The source connection or database changed on a page (the editor shows its notice).
    virtual void OnConnectionChanged() {}
    // A page's message to its sheet (SheetMessages.h); the wizard ignores those it has no use for.
    virtual void SendToSheet(unsigned message, int value) {
        if (message == WM_CONNECTION_CHANGED) OnConnectionChanged();
        (void)value;
    }

protected:
    ~CTaskSheet() = default;
};

class CWizardPage : public CVexaCustomPage {
public:
    CWizardPage(const TDialogTemplate& dialog, CTaskSheet& sheet, wxWindow* parent);

    // Before the sheet shows the page; the page is shown only when this returns not 0.
    virtual int EnterPage();
    // After the page was shown and the header updated.
    virtual int AfterShowPage();
    // Checks the page (a message and 0 keep the user on it), else writes it into the task and
    // returns 1.
    virtual int ValidateAndSave();
    // The control that takes the keys when the page is shown: its first field, the chosen
    // button of a radio group; nullptr when the page has none (the sheet's button takes them).
    virtual wxWindow* InitialFocus();

    TTask& GetTaskRecord() { return sheet_.GetTaskRecord(); }
    const TTask& GetTaskRecord() const { return sheet_.GetTaskRecord(); }
    bool IsEditMode() const { return sheet_.IsEditMode(); }
    CTaskSheet& OwnerSheet() { return sheet_; }
    bool IsValidating() const { return Validating != 0; }

    int TemplateId() const { return DialogId(); }
    // The title and description the sheet shows above the page (two lines).
    std::wstring PageText() const;

    int FirstEntry = 1;
    // 1 while the editor's OK saves every page.
    int Validating = 0;

protected:
    // A warning over the sheet, then the focus on that control (0: none).
    void Warn(const std::wstring& text, int focusId);
    // A failed check: its warning shown and the focus on its control. True when it passed.
    bool Passed(const TCheckResult& check);
    // Runs `handler` when the push button of that id is pressed.
    template <class F>
    void OnButton(int id, F handler) {
        Bind(
            wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); }, id);
    }

private:
    CTaskSheet& sheet_;
    std::wstring caption_;  // the template's, until the UI texts give the page its text
};
