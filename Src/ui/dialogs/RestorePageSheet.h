// What the restore pages need of the sheet that hosts them (the wizard or the task editor).
// The wizard's page base provides it; until then a sheet implements this directly.
#pragma once

#include <string>
#include <vector>

#include "core/SelectionRecords.h"
#include "core/TaskRecord.h"
#include "ui/dialogs/SheetMessages.h"

class IRestorePageSheet {
public:
    virtual ~IRestorePageSheet() = default;
    virtual TTask& GetTaskRecord() = 0;
    // The task editor (not the wizard).
    virtual bool IsEditMode() const = 0;
    // The editor validates every page for its OK.
    virtual bool Validating() const = 0;
    virtual void SendToSheet(unsigned message, int value) = 0;
};

// The outcome of the analysis window as the pages read it.
struct TAnalysisReport {
    bool Finished = false;  // the window ended with OK
    int ExitCode = 0;       // 0 cancelled, -1 unreadable, -2 not unpacked
    std::vector<TDatabaseItem> Selection;
    std::wstring FailedPath;
};

// Set when the recovery-databases page analysed the files again: the add page then treats its
// files as analysed.
extern int g_RecoveryListRefreshed;
