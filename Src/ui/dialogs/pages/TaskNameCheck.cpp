/*
 * Decides whether a task name may be used, given a lookup of the task that already owns the name.
 */
#include "ui/dialogs/pages/TaskNameCheck.h"

TTaskNameCheck CheckTaskName(const std::wstring& name, int editedId,
                             const std::function<int(const std::wstring&)>& findTaskIdByName) {
    const int owner = findTaskIdByName(name);
    // A name taken by another task is reported before an empty name; the edited task may keep its
    // own name.
    if (owner >= 0 && owner != editedId) return TTaskNameCheck::Taken;
    if (name.empty()) return TTaskNameCheck::Empty;
    return TTaskNameCheck::Accepted;
}
