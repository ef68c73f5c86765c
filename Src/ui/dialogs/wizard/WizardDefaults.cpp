#include "ui/dialogs/wizard/WizardDefaults.h"

#include <ctime>
#include <string>

namespace {

// Midnight of the first day of 1970 in local time: a schedule's time of day is the local time
// of its stored value, so a zero (midnight in UTC) would start a new schedule at the time
// zone's offset.
std::int64_t LocalMidnight() {
    std::tm midnight{};
    midnight.tm_year = 70;
    midnight.tm_mday = 1;
    midnight.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&midnight));
}

}  // namespace

void ApplyWizardDefaults(TTask& task, TaskType taskType, const TOptions& options, std::size_t taskCount) {
    task.Type = StoredTaskType(taskType);
    task.BackupFilesOptions.DataToNewPath = options.DataPath;
    // The single file lies in the data folder: a Windows separator would name a file beside it.
    const std::wstring& folder = options.DataPath;
    task.BackupFilesOptions.DataToSameFilePath = folder + (folder.ends_with(L'/') ? L"" : L"/") + L"Backup.sql";
    task.BackupFilesOptions.FtpConnect = options.FTPConnect;
    if (task.Name.empty()) task.Name = L"Task " + std::to_wstring(taskCount + 1);
    TSchedulerData& schedule = task.SchedulerData;
    for (std::int64_t* hms : {&schedule.DailyHMS, &schedule.WeeklyHMS, &schedule.MonthlyHMS, &schedule.YearlyHMS}) {
        if (*hms == 0) *hms = LocalMidnight();
    }
}
