// What a new task receives when its wizard opens, even when the caller prepared the record.
#pragma once

#include <cstddef>

#include "core/OptionsRecords.h"
#include "core/TaskRecord.h"

// `taskCount` counts every task of the table, deleted ones included.
void ApplyWizardDefaults(TTask& task, int taskType, const TOptions& options, std::size_t taskCount);
