// The outcome of the analysis window as the restore pages read it, and the flag by which the
// recovery-databases page tells the add page that it analysed the files again.
#pragma once

#include <string>
#include <vector>

#include "core/records/SelectionRecords.h"

struct TAnalysisReport {
    bool Finished = false;  // the window ended with OK
    int ExitCode = 0;       // 0 cancelled, -1 unreadable, -2 not unpacked
    std::vector<TDatabaseItem> Selection;
    std::wstring FailedPath;
};

// Set when the recovery-databases page analysed the files again: the add page then treats its
// files as analysed.
extern int g_RecoveryListRefreshed;
