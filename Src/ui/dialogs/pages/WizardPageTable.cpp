#include "ui/dialogs/pages/WizardPageTable.h"

#include <array>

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
constexpr std::array<int, 9> kFromFiles{IDD_WIZARD_WELCOME,           IDD_WIZARD_TASK_NAME,
                                        IDD_WIZARD_ADD_BACKUP_FILES,  IDD_WIZARD_RECOVERY_DATABASES,
                                        IDD_WIZARD_BACKUP_FILES_VIEW, IDD_WIZARD_DESTINATION_SERVER,
                                        IDD_WIZARD_EXECUTE_SQL,       IDD_WIZARD_SCHEDULER,
                                        IDD_WIZARD_TASK_INFORMATION};
constexpr std::array<int, 6> kScript{IDD_WIZARD_WELCOME,   IDD_WIZARD_TASK_NAME, IDD_WIZARD_SOURCE_SERVER,
                                     IDD_WIZARD_ENTER_SQL, IDD_WIZARD_SCHEDULER, IDD_WIZARD_TASK_INFORMATION};

}  // namespace

std::span<const int> WizardPageIds(int taskType) {
    switch (taskType) {
        case 0:
            return kToFiles;
        case 1:
        case 4:
            return kServerToServer;
        case 2:
        case 5:
            return kDatabaseToDatabase;
        case 3:
            return kFromFiles;
        case 6:
            return kScript;
        default:
            return {};
    }
}
