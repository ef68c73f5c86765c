// What a new task receives when its wizard opens, even when the caller prepared the record.
#pragma once

#include <cstddef>

#include "core/records/OptionsRecords.h"
#include "core/records/TaskRecord.h"
#include "core/records/TaskType.h"

// `taskCount` counts every task of the table, deleted ones included.
void ApplyWizardDefaults(TTask& task, TaskType taskType, const TOptions& options, std::size_t taskCount);
