// The control ids of the task pages and of the restore-file pages. Their headers and the
// wizard's share some names (with the same numbers), so each stands in a namespace of its own
// here. The tests take those ids from here only: a file that included one of the headers
// itself, compiled in one unit with a file that includes this, would find the ids in only one
// of the two places (the header is read once).
#pragma once

namespace task_page {
#include "res/templates/TaskPageIds.h"
}  // namespace task_page

namespace restore_page {
#include "res/templates/RestoreFileDialogIds.h"
}  // namespace restore_page
