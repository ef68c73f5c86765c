/*
 * Collects the address of every dialog template into one list, so code that must visit all dialogs
 * calls a single function. The list is made once, on the first call, inside a function-local
 * static vector, and each later call returns a span over that same vector. The hand-written
 * entries come first in a fixed order, and every template WizardTemplates() returns is appended
 * after them. Only pointers are stored, so each getter must hand back an object that lives as long
 * as the program, as the function-local statics in the getters shown here do.
 */
#include "res/templates/DialogTemplates.h"

#include <vector>

#include "res/templates/ConnectionTemplates.h"
#include "res/templates/EditSheetTemplate.h"
#include "res/templates/LogsTemplates.h"
#include "res/templates/MainTemplates.h"
#include "res/templates/NoticeTemplate.h"
#include "res/templates/OptionTemplates.h"
#include "res/templates/RestoreFileTemplates.h"
#include "res/templates/SampleTemplate.h"
#include "res/templates/StartupTemplates.h"
#include "res/templates/TaskListTemplate.h"
#include "res/templates/TaskPageTemplates.h"
#include "res/templates/WizardTemplates.h"

std::span<const TDialogTemplate* const> DialogTemplates() {
    // The lambda runs once; C++ initializes a function-local static a single time even when first
    // calls race, so the list is never built twice.
    static const std::vector<const TDialogTemplate*> kTemplates = [] {
        std::vector<const TDialogTemplate*> all{
            &SampleDialogTemplate(),
            &MysqlGeneralTemplate(),
            &ProxyServerTemplate(),
            &SslTemplate(),
            &SshTemplate(),
            &FtpTemplate(),
            &MysqlConfigTemplate(),
            &SaveConnectionTemplate(),
            &MysqlManagerTemplate(),
            &ConnectWaitTemplate(),
            &ErrorBoxTemplate(),
            &OptionGeneralTemplate(),
            &OptionDataFolderTemplate(),
            &OptionTaskLogsTemplate(),
            &OptionWorkForTemplate(),
            &OptionSmtpTemplate(),
            &OptionCompressionTemplate(),
            &SchedulerMinutelyTemplate(),
            &SchedulerDailyTemplate(),
            &SchedulerWeeklyTemplate(),
            &SchedulerMonthlyTemplate(),
            &OptionMysqlAdvTemplate(),
            &OptionRestoreAdvTemplate(),
            &OptionBackupTemplate(),
            &OptionBackupFileTemplate(),
            &EnterDatabaseTemplate(),
            &BackupTablespacesTemplate(),
            &SplashDialogTemplate(),
            &LoginDialogTemplate(),
            &StartupDialogTemplate(),
            &AnalyzeFilesTemplate(),
            &AddFolderTemplate(),
            &EnterPasswordTemplate(),
            &SearchFileTemplate(),
            &AddBackupFilesPageTemplate(),
            &RecoveryDbsPageTemplate(),
            &BackupFilesViewPageTemplate(),
            &ErrorReportBarTemplate(),
            &TaskLogsBarTemplate(),
            &TaskLogsDialogTemplate(),
            &TaskListTemplate(),
            &BackupHistoryDialogTemplate(),
            &NotifyDialogTemplate(),
            &SelectDatabasesPageTemplate(),
            &SelectItemsPageTemplate(),
            &BackupFilesPageTemplate(),
            &UploadFilesPageTemplate(),
            &ExecuteSqlPageTemplate(),
            &EnterSqlPageTemplate(),
            &SchedulerPageTemplate(),
            &AboutDialogTemplate(),
            &EditSheetTemplate(),
        };
        const auto wizard = WizardTemplates();
        // Appended after the fixed entries, so the wizard templates always sit at the end of the
        // list, in the order WizardTemplates() gives them.
        all.insert(all.end(), wizard.begin(), wizard.end());
        return all;
    }();
    // The span views the static vector, so it stays valid after the function returns.
    return kTemplates;
}
