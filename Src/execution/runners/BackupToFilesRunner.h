// The runner of task type 0: one run of a backup to SQL files. From the task's backup history
// it decides between a new chain (a full backup) and the next incremental or differential
// fragment of the newest chain; it dumps into files, compresses, uploads and mails them,
// records the run in the history and keeps the newest chains the task asks for.
#pragma once

#include <string>

#include "core/records/TaskRecord.h"

class CTaskManager;

// 0 done (upload, mail and deletion failures are logged and do not fail the run), -1 failed,
// 2 cancelled.
int RunBackupToFilesTask(std::wstring& errorText, CTaskManager& manager, CTaskListItem& item);
