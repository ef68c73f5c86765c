// The once-a-day purge: run logs older than the options allow and, for backup-to-files tasks,
// the files of finished backup chains that have expired, with their history entries. It runs
// on the user-interface thread while task threads (and the service program) may write the same
// files, so each log set's read-delete-write cycle and each task's history edit holds one store
// guard; a task's expired backup files are deleted after its guard is released.
#pragma once

#include <cstdint>

namespace tw {

// The windows whose files the purge must leave alone while they are open.
struct TPurgeMarkers {
    bool TaskLogsDialogOpen = false;
    bool BackupHistoryDialogOpen = false;
};

// The day number of a time in seconds since 1970: whole days, the full 64-bit value counted.
int PurgeDayNumber(std::int64_t time);

// Both passes at `now`. A pass whose dialog is open is skipped; only when both ran is
// `lastPurgeDay` set to today. True when it was set.
bool DailyPurge(std::int64_t now, const TPurgeMarkers& markers, int& lastPurgeDay);

// The run logs that are more than DeleteLogNumberByDays days old, when DeleteLogMethod is 1.
void PurgeRunLogs(std::int64_t now);
// The expired finished chains of tasks of type 0 with new files at every run and deletion by
// days set.
void PurgeBackupFiles(std::int64_t now);

}  // namespace tw
