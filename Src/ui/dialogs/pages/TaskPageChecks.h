// The checks of the backup-file, upload, SQL and scheduler pages when the user leaves them,
// without their windows: each reads the page's controls and the task, and on failure gives the
// warning and the control to focus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records/BackupFileRecords.h"
#include "core/records/ScheduleRecord.h"
#include "core/records/TaskRecord.h"
#include "ui/dialogs/options/OptionValidators.h"

// The folder exists or was created with its parents, and is a folder. One trailing "/" is left
// out; the text is stored as typed.
bool EnsureFolder(const std::wstring& text);
// A path to one file: a folder part that exists or can be created, and a name without any of
// / \ : * ? " < > | (an empty name passes).
bool IsUsableFilePath(const std::wstring& text);

TCheckResult CheckBackupFilesPage(const CFormView& view, const TBackupFilesOptions& options);

// The backup files page's note on its one fixed file: when another of `tasks` (not the task of
// `ownId`) backs up to the same fixed file, the words that name that task; else empty. Two tasks
// that write one file replace each other's backups.
std::wstring SharedFixedFileNote(const std::vector<TTask>& tasks, int ownId, const std::wstring& path);
// The same note on new files in `folder`: when another of `tasks` (not `own`) makes new files in
// the same folder with a name pattern that gives the same names (its task name and host put in),
// the words that name that task; else empty.
std::wstring SharedNewFilesNote(const std::vector<TTask>& tasks, const TTask& own, const std::wstring& folder);
TCheckResult CheckUploadPage(const CFormView& view, const TBackupFilesOptions& options);

// A script as the statements the runner executes, each alone: split at its delimiter wherever it
// stands, as the stock client does, the text left without a delimiter as the last one.
std::vector<std::wstring> SplitScriptStatements(const std::wstring& script);
// "Add from a file": the file decoded as the script reader decodes it and appended to the box's
// text as it is, no line break between. False when the file cannot be read.
bool AppendScriptFile(std::wstring& text, const std::wstring& path);
inline constexpr const wchar_t* kScriptFileFailedText = L"Failed to open the SQL file!";
TCheckResult CheckEnterSqlPage(const CFormView& view);
TCheckResult CheckExecuteSqlPage(const CFormView& view);

// A stored local time moved to another day (year, month 1-12, day) at the same time of day.
std::int64_t WithDate(std::int64_t stored, int year, int month, int day);
// The fields of one schedule kind (1 minutely to 4 monthly) copied from `from`.
void CopyKindFields(int kind, const TSchedulerData& from, TSchedulerData& to);

// The schedule of the checked kind and the occurrences, only when the task runs on schedule.
TCheckResult CheckSchedulerPage(const CFormView& view, const TSchedulerData& schedule);
