// Which pages make up the wizard of each task type, by template id, in the order the user
// walks them. The editor lists the same pages.
#pragma once

#include <span>

#include "core/records/TaskType.h"
#include "res/templates/WizardPageIds.h"

// The pages of a task type.
std::span<const int> WizardPageIds(TaskType taskType);
