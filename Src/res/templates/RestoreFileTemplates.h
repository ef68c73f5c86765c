// Templates of the restore-side file dialogs and pages.
#pragma once

#include "res/form/DialogTemplate.h"
#include "res/templates/RestoreFileDialogIds.h"

// Each getter returns a function-local static built on its first call, so the reference stays
// valid for the whole run and callers never own it.
const TDialogTemplate& AnalyzeFilesTemplate();
const TDialogTemplate& AddFolderTemplate();
const TDialogTemplate& EnterPasswordTemplate();
const TDialogTemplate& SearchFileTemplate();
const TDialogTemplate& AddBackupFilesPageTemplate();
const TDialogTemplate& RecoveryDbsPageTemplate();
const TDialogTemplate& BackupFilesViewPageTemplate();
