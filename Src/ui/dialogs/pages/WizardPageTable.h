// Which pages make up the wizard of each task type, by template id, in the order the user
// walks them. The editor lists the same pages.
#pragma once

#include <span>

#include "res/templates/WizardPageIds.h"

inline constexpr int kTaskTypeCount = 7;
inline constexpr int kRestoreFromFilesType = 3;

// The pages of a task type (0-6); empty for any other value.
std::span<const int> WizardPageIds(int taskType);
