// The one road into the task editor, for the task list's edit command.
#pragma once

#include "core/records/TaskRecord.h"

class wxWindow;

// Opens "Edit Task - <type>" on a copy of `task`. True when the user ended it with OK and
// every page accepted: `task` then holds the edited record, which the caller saves and hands
// to the task manager. Otherwise `task` is left as it was.
bool EditTask(wxWindow* parent, TTask& task);
