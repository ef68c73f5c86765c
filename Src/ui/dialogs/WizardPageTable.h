// Which pages make up the wizard of each task type, by template id, in the order the user
// walks them. The editor lists the same pages.
#pragma once

#include <span>

enum TWizardPageIds : int {
    IDD_WIZARD_WELCOME = 210,
    IDD_WIZARD_TASK_NAME = 211,
    IDD_WIZARD_SOURCE_SERVER = 212,
    IDD_WIZARD_SELECT_DATABASES = 215,
    IDD_WIZARD_BACKUP_FILES = 216,
    IDD_WIZARD_UPLOAD_FILES = 217,
    IDD_WIZARD_EXECUTE_SQL = 218,
    IDD_WIZARD_SCHEDULER = 219,
    IDD_WIZARD_TASK_INFORMATION = 220,
    IDD_WIZARD_DESTINATION_SERVER = 221,
    IDD_WIZARD_SOURCE_DB = 222,
    IDD_WIZARD_DESTINATION_DB = 223,
    IDD_WIZARD_SELECT_ITEMS = 224,
    IDD_WIZARD_ADD_BACKUP_FILES = 225,
    IDD_WIZARD_RECOVERY_DATABASES = 226,
    IDD_WIZARD_ENTER_SQL = 227,
    IDD_WIZARD_BACKUP_FILES_VIEW = 248,
};

inline constexpr int kTaskTypeCount = 7;
inline constexpr int kRestoreFromFilesType = 3;

// The pages of a task type (0-6); empty for any other value.
std::span<const int> WizardPageIds(int taskType);
