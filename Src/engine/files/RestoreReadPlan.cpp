#include "engine/files/RestoreReadPlan.h"

#include <algorithm>

#include "engine/files/BackupChainReader.h"

namespace {

bool Listed(const std::vector<TBackupFileItem>& chosen, const std::wstring& path) {
    return std::any_of(chosen.begin(), chosen.end(), [&path](const TBackupFileItem& item) { return item.FullPath == path; });
}

// The entry the given one continues, among those read; -1 for a chain's first file.
int ParentOf(const std::vector<TBackupChainEntry>& entries, const TBackupChainEntry& entry) {
    if (entry.BehindFile.empty()) return -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Folder == entry.Folder && entries[i].FileName == entry.BehindFile) return static_cast<int>(i);
    }
    return -1;
}

// The first chosen file read whose chain goes back to the entry at `index`.
std::wstring ChosenNeeding(const std::vector<TBackupChainEntry>& entries, const std::vector<TBackupFileItem>& chosen,
                           int index) {
    for (const TBackupChainEntry& entry : entries) {
        if (!Listed(chosen, entry.Path)) continue;
        // A chain read back never comes to a file twice: the reader refused such a loop.
        for (int at = ParentOf(entries, entry), steps = 0; at >= 0 && steps < static_cast<int>(entries.size());
             at = ParentOf(entries, entries[static_cast<std::size_t>(at)]), ++steps) {
            if (at == index) return entry.Path;
        }
    }
    return {};
}

}  // namespace

TRestoreReadPlan PlanRestoreReads(const std::vector<TBackupFileItem>& chosen) {
    TRestoreReadPlan plan;
    CBackupChainReader reader;
    for (const TBackupFileItem& item : chosen) {
        if (reader.AddFile(item.FullPath, 0, &item, std::wstring()) < 0) plan.Broken = true;
    }
    const std::vector<TBackupChainEntry>& entries = reader.Entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        plan.Read.push_back(entries[i].Path);
        if (!Listed(chosen, entries[i].Path))
            plan.Added.push_back({entries[i].Path, ChosenNeeding(entries, chosen, static_cast<int>(i))});
    }
    for (const TBackupFileItem& item : chosen) {
        if (std::find(plan.Read.begin(), plan.Read.end(), item.FullPath) != plan.Read.end()) continue;
        // A file whose chain cannot be followed is not left out but refused (Broken).
        CBackupChainReader single;
        const int own = single.AddFile(item.FullPath, 0, &item, std::wstring());
        if (own < 0) continue;
        const TBackupChainEntry& alone = single.Entries[static_cast<std::size_t>(own)];
        TRestoreReadPlan::TLeftOut left{item.FullPath, {}};
        // A differential gives way to the newer one of the same base.
        for (const TBackupChainEntry& entry : entries) {
            if (alone.Type == BackupType::Differential && entry.Type == BackupType::Differential &&
                entry.Folder == alone.Folder && entry.BehindTimeCode == alone.BehindTimeCode)
                left.ReadInstead = entry.Path;
        }
        plan.LeftOut.push_back(std::move(left));
    }
    return plan;
}
