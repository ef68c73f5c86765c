// The control ids of the task pages and of the restore-file pages. Their headers and the
// wizard's share some names (with the same numbers), so each stands in a namespace of its own
// here; include this before anything that includes those headers.
#pragma once

namespace task_page {
#include "res/templates/TaskPageIds.h"
}  // namespace task_page

namespace restore_page {
#include "res/templates/RestoreFileDialogIds.h"
}  // namespace restore_page
