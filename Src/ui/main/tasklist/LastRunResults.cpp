#include "ui/main/tasklist/LastRunResults.h"

#include "core/records/OptionsRecords.h"
#include "stores/RunLogs.h"
#include "ui/main/logs/TaskLogsFollow.h"

bool CLastRunResults::Failed(int taskId) {
    const int set = tw::LogSetIdOfTask(taskId);
    if (set < 0) {
        seen_.erase(taskId);
        return false;
    }
    TSeen& seen = seen_[taskId];
    if (seen.LogSetId != set) {
        seen = TSeen();
        seen.LogSetId = set;
    }
    tw::WithTaskLogSet(set, [&seen](TTaskLogSet& logs) {
        const std::vector<TLogEntry>& entries = logs.Entries;
        // A new run empties the entries and starts again: a first entry other than the one
        // seen, or fewer entries, means the run that was read is over.
        const bool sameRun = !entries.empty() && seen.Entries > 0 && seen.Entries <= static_cast<int>(entries.size()) &&
                             entries.front().Date == seen.FirstDate && entries.front().LogInformation == seen.FirstText;
        if (!sameRun) {
            const int logSetId = seen.LogSetId;
            seen = TSeen();
            seen.LogSetId = logSetId;
        }
        if (!entries.empty()) {
            seen.FirstDate = entries.front().Date;
            seen.FirstText = entries.front().LogInformation;
        }
        for (std::size_t i = static_cast<std::size_t>(seen.Entries); i < entries.size() && !seen.Failed; ++i)
            seen.Failed = entries[i].LogType == 1;
        seen.Entries = static_cast<int>(entries.size());
    });
    return seen.Failed;
}
