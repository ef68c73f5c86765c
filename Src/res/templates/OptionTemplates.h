// The templates of the global option, mail, compression and schedule dialogs (ids in
// OptionDialogIds.h).
#pragma once

#include "res/form/DialogTemplate.h"

// Every getter returns a const reference, so a caller reads the layout but cannot change it and
// does not own it. The object must outlive all callers, as the function-local statics behind the
// getters in the neighbouring template files do.
const TDialogTemplate& OptionGeneralTemplate();
const TDialogTemplate& OptionDataFolderTemplate();
const TDialogTemplate& OptionTaskLogsTemplate();
const TDialogTemplate& OptionWorkForTemplate();
const TDialogTemplate& OptionSmtpTemplate();
const TDialogTemplate& OptionCompressionTemplate();
const TDialogTemplate& SchedulerMinutelyTemplate();
const TDialogTemplate& SchedulerDailyTemplate();
const TDialogTemplate& SchedulerWeeklyTemplate();
const TDialogTemplate& SchedulerMonthlyTemplate();
const TDialogTemplate& OptionMysqlAdvTemplate();
const TDialogTemplate& OptionRestoreAdvTemplate();
const TDialogTemplate& OptionBackupTemplate();
const TDialogTemplate& OptionBackupFileTemplate();
const TDialogTemplate& EnterDatabaseTemplate();
const TDialogTemplate& BackupTablespacesTemplate();
