// One task page in a dialog of its own, with the page's save behind OK: how the pages run
// until the wizard sheet hosts them, and how ui-shot and the window tests show them.
#pragma once

#include <wx/dialog.h>

#include "ui/dialogs/TaskPage.h"

// The page of that template (the selection, backup-file, upload, SQL and scheduler pages), or
// nullptr for another id.
CTaskPage* CreateTaskPage(int templateId, wxWindow* parent, TTaskPageHost& host);

class CTaskPageDialog : public wxDialog {
public:
    // The page edits `task` in place.
    CTaskPageDialog(wxWindow* parent, int templateId, TTask& task, bool editMode = false);

    CTaskPage* Page() const { return page_; }

private:
    void OnOk();

    TTaskPageHost host_;
    CTaskPage* page_ = nullptr;
};
