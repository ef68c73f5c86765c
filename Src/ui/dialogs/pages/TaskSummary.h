// The plain-text summary of a task that the last page of the wizard shows before Finish.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records/TaskRecord.h"

// What the summary learns beyond the task record.
struct TSummaryFacts {
    // The objects of databases the task chose whole but lists by name only (read from the
    // server for the counts); they count in place of the task's empty lists.
    std::vector<TDatabaseItem> Loaded;
    // Why the objects of such databases could not be read (empty when they could).
    std::wstring NotCounted;
    // Now, for the first run of a schedule; 0 leaves the first run out.
    std::int64_t Now = 0;
};

// Lines end with "\r\n". `typeName` is the type's display name (empty in the editor).
std::wstring BuildTaskSummary(const TTask& task, const std::wstring& typeName, const TSummaryFacts& facts = {});

// The databases the task chose whole that it lists without any object: their objects were never
// read from the server.
std::vector<std::wstring> DatabasesListedByNameOnly(const TBackupOptions& options);
