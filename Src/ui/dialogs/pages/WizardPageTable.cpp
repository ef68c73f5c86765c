/*
 * Maps each task type to a fixed list of page template ids kept in static arrays. The span that is
 * returned therefore stays valid for the whole run, so the navigator can keep it. Backup and
 * restore between servers share one list, and the two database-to-database types share another.
 * Every list starts with the welcome page and ends with the task information page.
 */
#include "ui/dialogs/pages/WizardPageTable.h"

#include <array>

#include "core/records/TaskType.h"

namespace {

constexpr std::array<int, 9> kToFiles{
    IDD_WIZARD_WELCOME,          IDD_WIZARD_TASK_NAME,    IDD_WIZARD_SOURCE_SERVER,
    IDD_WIZARD_SELECT_DATABASES, IDD_WIZARD_BACKUP_FILES, IDD_WIZARD_UPLOAD_FILES,
    IDD_WIZARD_EXECUTE_SQL,      IDD_WIZARD_SCHEDULER,    IDD_WIZARD_TASK_INFORMATION};
constexpr std::array<int, 8> kServerToServer{
    IDD_WIZARD_WELCOME,          IDD_WIZARD_TASK_NAME,          IDD_WIZARD_SOURCE_SERVER,
    IDD_WIZARD_SELECT_DATABASES, IDD_WIZARD_DESTINATION_SERVER, IDD_WIZARD_EXECUTE_SQL,
    IDD_WIZARD_SCHEDULER,        IDD_WIZARD_TASK_INFORMATION};
constexpr std::array<int, 8> kDatabaseToDatabase{
    IDD_WIZARD_WELCOME,        IDD_WIZARD_TASK_NAME,   IDD_WIZARD_SOURCE_DB, IDD_WIZARD_SELECT_ITEMS,
    IDD_WIZARD_DESTINATION_DB, IDD_WIZARD_EXECUTE_SQL, IDD_WIZARD_SCHEDULER, IDD_WIZARD_TASK_INFORMATION};
// Indices 2 to 5 of this list are the positions that WizardNavigator.cpp names as constants for
// its skipping. Reordering these pages means changing those constants too.
constexpr std::array<int, 9> kFromFiles{IDD_WIZARD_WELCOME,           IDD_WIZARD_TASK_NAME,
                                        IDD_WIZARD_ADD_BACKUP_FILES,  IDD_WIZARD_RECOVERY_DATABASES,
                                        IDD_WIZARD_BACKUP_FILES_VIEW, IDD_WIZARD_DESTINATION_SERVER,
                                        IDD_WIZARD_EXECUTE_SQL,       IDD_WIZARD_SCHEDULER,
                                        IDD_WIZARD_TASK_INFORMATION};
constexpr std::array<int, 6> kScript{IDD_WIZARD_WELCOME,   IDD_WIZARD_TASK_NAME, IDD_WIZARD_SOURCE_SERVER,
                                     IDD_WIZARD_ENTER_SQL, IDD_WIZARD_SCHEDULER, IDD_WIZARD_TASK_INFORMATION};

}  // namespace

std::span<const int> WizardPageIds(TaskType taskType) {
    switch (taskType) {
        case TaskType::BackupToFiles:
            return kToFiles;
        case TaskType::BackupToServer:
        case TaskType::RestoreFromServer:
            return kServerToServer;
        case TaskType::BackupToDatabase:
        case TaskType::RestoreFromDatabase:
            return kDatabaseToDatabase;
        case TaskType::RestoreFromFiles:
            return kFromFiles;
        case TaskType::SqlScript:
            return kScript;
    }
    // A type value that no case lists gets an empty span, so the wizard has a page count of 0.
    return {};
}
