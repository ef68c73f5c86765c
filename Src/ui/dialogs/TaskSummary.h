// The plain-text summary of a task that the last page of the wizard shows before Finish.
#pragma once

#include <string>

#include "core/TaskRecord.h"

// Lines end with "\r\n". `typeName` is the type's display name (empty in the editor).
std::wstring BuildTaskSummary(const TTask& task, const std::wstring& typeName);
