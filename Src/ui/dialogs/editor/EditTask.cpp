#include "ui/dialogs/editor/EditTask.h"

#include <optional>

#include "core/records/TaskType.h"
#include "ui/dialogs/editor/EditSheet.h"

bool EditTask(wxWindow* parent, TTask& task) {
    // A task of no kind has no pages to edit.
    const std::optional<TaskType> type = TaskTypeOf(task.Type);
    if (!type) return false;
    CEditSheet sheet(*type, parent);
    sheet.Task = task;
    if (sheet.ShowModal() != wxID_OK) return false;
    task = sheet.Task;
    return true;
}
