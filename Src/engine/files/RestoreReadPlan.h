// What a restore of chosen backup files reads, told before it runs: the run orders the files
// by their chains (CBackupChainReader), so it reads the files a chosen fragment continues even
// when the user did not choose them, and of two differentials of one base only the newer.
#pragma once

#include <string>
#include <vector>

#include "core/records/BackupFileRecords.h"

struct TRestoreReadPlan {
    // A file the run reads that was not chosen, and the chosen file whose chain needs it.
    struct TAdded {
        std::wstring Path;
        std::wstring NeededBy;
    };
    // A chosen file the run does not read, and the one it reads in its place (empty when none).
    struct TLeftOut {
        std::wstring Path;
        std::wstring ReadInstead;
    };

    std::vector<std::wstring> Read;  // in the order the run reads them
    std::vector<TAdded> Added;
    std::vector<TLeftOut> LeftOut;
    // A chosen file whose chain cannot be followed: the run refuses to start and says why.
    bool Broken = false;
};

TRestoreReadPlan PlanRestoreReads(const std::vector<TBackupFileItem>& chosen);
