#include "ui/dialogs/editor/EditTask.h"

#include "ui/dialogs/editor/EditSheet.h"

bool EditTask(wxWindow* parent, TTask& task) {
    CEditSheet sheet(task.Type, parent);
    sheet.Task = task;
    if (sheet.ShowModal() != wxID_OK) return false;
    task = sheet.Task;
    return true;
}
