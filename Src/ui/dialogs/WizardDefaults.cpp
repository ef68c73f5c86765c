#include "ui/dialogs/WizardDefaults.h"

#include <string>

void ApplyWizardDefaults(TTask& task, int taskType, const TOptions& options, std::size_t taskCount) {
    task.Type = taskType;
    task.BackupFilesOptions.DataToNewPath = options.DataPath;
    // The single file lies in the data folder: a Windows separator would name a file beside it.
    const std::wstring& folder = options.DataPath;
    task.BackupFilesOptions.DataToSameFilePath = folder + (folder.ends_with(L'/') ? L"" : L"/") + L"Backup.sql";
    task.BackupFilesOptions.FtpConnect = options.FTPConnect;
    if (task.Name.empty()) task.Name = L"Task " + std::to_wstring(taskCount + 1);
}
