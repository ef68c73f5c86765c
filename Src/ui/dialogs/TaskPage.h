// What a page of the task wizard and editor needs from its sheet: the task being edited,
// whether the sheet is the editor and is validating every page for its OK, and the first-entry
// flag. The sheet calls EnterPage before it shows the page, AfterShowPage once it shows, and
// ValidateAndSave when the user leaves it (0 keeps the user there).
#pragma once

#include <string>

#include "core/TaskRecord.h"
#include "ui/controls/VexaCustomPage.h"
#include "ui/dialogs/OptionValidators.h"

struct TTaskPageHost {
    TTask* Task = nullptr;
    bool EditMode = false;
    bool Validating = false;
};

class CTaskPage : public CVexaCustomPage {
public:
    CTaskPage(const TDialogTemplate& dialog, wxWindow* parent, TTaskPageHost& host);

    virtual int EnterPage();
    virtual int AfterShowPage() { return 1; }
    // The bound values saved; 1.
    virtual int ValidateAndSave();

    TTask& GetTaskRecord() const { return *host_.Task; }
    bool IsEditMode() const { return host_.EditMode; }
    bool IsValidating() const { return host_.Validating; }
    bool FirstEntry = true;

protected:
    // A failed check: its warning shown and the focus on its control. True when it passed.
    bool Passed(const TCheckResult& check);
    void Warn(const std::wstring& text, int focusId);
    // Runs `handler` when the push button of that id is pressed.
    template <class F>
    void OnButton(int id, F handler) {
        Bind(wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); }, id);
    }

private:
    TTaskPageHost& host_;
};
