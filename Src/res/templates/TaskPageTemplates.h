// The templates of the wizard's selection, backup-file, upload, SQL and scheduler pages (ids in
// TaskPageIds.h). Pages have no caption and no OK: their sheet closes them.
#pragma once

#include "res/form/DialogTemplate.h"

const TDialogTemplate& SelectDatabasesPageTemplate();
const TDialogTemplate& SelectItemsPageTemplate();
const TDialogTemplate& BackupFilesPageTemplate();
const TDialogTemplate& UploadFilesPageTemplate();
const TDialogTemplate& ExecuteSqlPageTemplate();
const TDialogTemplate& EnterSqlPageTemplate();
const TDialogTemplate& SchedulerPageTemplate();
