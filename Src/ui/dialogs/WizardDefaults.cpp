#include "ui/dialogs/WizardDefaults.h"

#include <string>

void ApplyWizardDefaults(TTask& task, int taskType, const TOptions& options, std::size_t taskCount) {
    task.Type = taskType;
    task.BackupFilesOptions.DataToNewPath = options.DataPath;
    // The stored form of the single-file path: the separator is always added.
    task.BackupFilesOptions.DataToSameFilePath = options.DataPath + L"\\" + L"Backup.sql";
    task.BackupFilesOptions.FtpConnect = options.FTPConnect;
    if (task.Name.empty()) task.Name = L"Task " + std::to_wstring(taskCount + 1);
}
