/*
 * Turns a restore read plan into display lines: first every added file, then every left-out file,
 * each named by the last part of its path.
 */
#include "ui/dialogs/pages/RestoreReadNotes.h"

#include "execution/runners/RunnerSupport.h"

std::vector<std::wstring> RestoreReadNotes(const TRestoreReadPlan& plan) {
    std::vector<std::wstring> notes;
    for (const TRestoreReadPlan::TAdded& added : plan.Added) {
        std::wstring line = L"Also read: " + tw::LastPathPart(added.Path);
        // An added file /b/diff2 needed by /b/diff3 reads "Also read: diff2, the backup that diff3
        // continues (not among the chosen files)."
        if (!added.NeededBy.empty()) line += L", the backup that " + tw::LastPathPart(added.NeededBy) + L" continues";
        notes.push_back(line + L" (not among the chosen files).");
    }
    for (const TRestoreReadPlan::TLeftOut& left : plan.LeftOut) {
        std::wstring line = L"Not read: " + tw::LastPathPart(left.Path);
        if (!left.ReadInstead.empty())
            line += L"; " + tw::LastPathPart(left.ReadInstead) + L", a newer differential backup of the same full backup, is read in its place";
        notes.push_back(line + L".");
    }
    return notes;
}
