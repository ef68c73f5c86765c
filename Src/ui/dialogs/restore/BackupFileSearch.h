// The search of a folder for backup files by name patterns, run by a worker over a shared
// context that the search window reads on its timer.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/records/BackupFileRecords.h"

struct TSearchContext {
    std::wstring Folder;
    std::wstring Rules;  // patterns separated by ";"
    bool IncludeSubfolders = true;
    std::atomic<bool> Stop{false};

    // The folder being searched, as the window shows it.
    void SetCurrentFolder(const std::wstring& folder);
    std::wstring CurrentFolder() const;

    // Written by the worker; read by others only after it ended. Empty after a stop.
    std::vector<TBackupFileItem> Found;

private:
    mutable std::mutex mutex_;
    std::wstring current_;
};

// The patterns of a rules text: split at ";", each trimmed, empty ones dropped.
std::vector<std::wstring> SplitSearchRules(const std::wstring& rules);

// Appends an item for every file of `folder` that matches a pattern (letter case ignored),
// pattern by pattern, names in order; a file matching two patterns is appended twice. With
// `includeSubfolders` the subfolders are searched first, but never through a link. 0 when the
// walk is complete, -1 when a stop ended it.
int SearchBackupFiles(std::vector<TBackupFileItem>& found, const std::wstring& folder,
                      const std::vector<std::wstring>& patterns, bool includeSubfolders, TSearchContext& context);

// The worker: 0 with Found filled, -1 stopped (Found left empty).
int RunBackupFileSearch(TSearchContext& context);
