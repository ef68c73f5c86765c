// The rules of the restore pages over their lists, apart from any window: the working list of
// backup files and the database tree of what the files create.
#pragma once

#include <string>
#include <vector>

#include "core/records/BackupFileRecords.h"
#include "core/records/SelectionRecords.h"

// ---- backup files ----

// The item's index by its exact path (names differing in letter case are distinct files), or -1.
int FindBackupFile(const std::vector<TBackupFileItem>& list, const std::wstring& path);
// Appends the found items of a known kind that are not listed yet; the index of the last one
// appended, or -1 when none was.
int AppendFoundFiles(std::vector<TBackupFileItem>& list, const std::vector<TBackupFileItem>& found);
// Swaps the item with its neighbour (delta -1 or 1); false at either end.
bool MoveBackupFile(std::vector<TBackupFileItem>& list, int index, int delta);
// The first archive still waiting for its password, or -1.
int FirstLockedBackupFile(const std::vector<TBackupFileItem>& list);

// What a page says when the analysis of its files failed: empty for a cancel. `failedPath`
// names the file the analysis stopped at.
std::wstring AnalysisFailureText(int code, const std::wstring& failedPath);

// ---- database tree ----

inline constexpr int kRecoveryPlaceholderImage = 72;

struct TRecoveryNode {
    int Level = 0;  // 0 database (or the placeholder), 1 category, 2 object
    int Kind = -1;  // category and object: 0 tables ... 5 events
    std::wstring Text;
    int Image = 0;
    int State = 3;
    bool HasCheckBox = true;

    bool operator==(const TRecoveryNode&) const = default;
};

// 1 when the text ends with " (Removed)" and is longer than it, the suffix then removed.
int StripRemovedSuffix(std::wstring& text);
// The tree of the databases in order (a placeholder alone for an empty list).
std::vector<TRecoveryNode> RecoveryTreeNodes(const std::vector<TDatabaseItem>& databases);
// The databases the tree shows, with the states the user gave them.
std::vector<TDatabaseItem> DatabasesFromRecoveryNodes(const std::vector<TRecoveryNode>& nodes);
// `nodes` with the states of the same databases, categories and objects in `shown` (the tree
// as the user left it): what was ticked or unticked stays so when the tree is filled again.
// Nodes `shown` does not have keep their own states.
std::vector<TRecoveryNode> KeepShownStates(std::vector<TRecoveryNode> nodes, const std::vector<TRecoveryNode>& shown);
// Whether some database is not unchecked (the page accepts only then).
bool SomeDatabaseChosen(const std::vector<TDatabaseItem>& databases);
