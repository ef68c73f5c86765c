/*
 * Checks that backup files chosen for a restore still hold what the task backup histories recorded
 * for them. Read gathers every readable history entry into three vectors kept in step, so index i
 * names the same entry, owner and resolved file list. EntryNaming searches them for the newest
 * entry that names a path. ChosenBackupDifference compares a file header's writer with the chosen
 * item's task and runs, and RecordedBackupDifference compares the time codes a file holds with an
 * entry's first and last run. Each returns an empty string when the file agrees, else the reason
 * as a log line fragment.
 */
#include "execution/runners/RecordedBackupCheck.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/text/TextHelpers.h"
#include "engine/files/BackupFileHeader.h"
#include "engine/files/ReceiverHelpers.h"
#include "platform/PathText.h"
#include "stores/BackupHistory.h"
#include "stores/StorePaths.h"
#include "stores/TaskOwner.h"

namespace tw {
namespace {

// On any error the path comes back unchanged, so paths that cannot be resolved are still compared
// as typed.
std::wstring Resolved(const std::wstring& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(WideToPath(path), error);
    return error ? path : PathToWide(resolved);
}

// The time code a backup file's header carries for a run that started at `time`.
std::wstring TimeCodeOf(std::int64_t time) {
    std::wstring code;
    FormatTime64(kTimeCodePattern, code, time);
    return code;
}

// "2026-12-15 19:18:03" of a time code "20261215191803" (the code itself when it is not one).
std::wstring Readable(const std::wstring& code) {
    // Any other length is shown as it stands; an empty code shows as "(none)" so a message never
    // prints a blank time.
    if (code.size() != 14) return code.empty() ? std::wstring(L"(none)") : code;
    return code.substr(0, 4) + L"-" + code.substr(4, 2) + L"-" + code.substr(6, 2) + L" " + code.substr(8, 2) + L":" +
           code.substr(10, 2) + L":" + code.substr(12, 2);
}

const wchar_t* KindOf(BackupType type) {
    // Full leaves the switch to the shared fallback after it, which also answers for any value
    // outside the three cases.
    switch (type) {
        case BackupType::Full:
            break;
        case BackupType::Incremental:
            return L"an incremental backup";
        case BackupType::Differential:
            return L"a differential backup";
    }
    return L"a full backup";
}

// What the one file holds, as a restore would take it.
std::wstring HeldText(const TBackupChainEntry& file) {
    if (file.TimeCode.empty()) return L"it has no backup header";
    std::wstring text = std::wstring(L"it holds ") + KindOf(file.Type) + L" made at " + Readable(file.TimeCode);
    if (file.Type != BackupType::Full) text += L" that continues the backup made at " + Readable(file.BehindTimeCode);
    return text;
}

}  // namespace

RecordedBackups RecordedBackups::Read() {
    RecordedBackups backups;
    std::error_code error;
    // Iteration ends at the first error; a folder without a regular history file, or whose history
    // fails to load, is skipped.
    for (std::filesystem::directory_iterator folder(WideToPath(HistoryFolder()), error), end; !error && folder != end;
         folder.increment(error)) {
        const std::filesystem::path file = folder->path() / kHistoryFileName;
        std::error_code missing;
        if (!std::filesystem::is_regular_file(file, missing)) continue;
        std::vector<TBackupHistoryEntry> entries;
        if (LoadHistoryEntries(PathToWide(file), entries) != 0) continue;
        const std::wstring owner = TaskOwnerIn(PathToWide(folder->path()) + L"/");
        for (TBackupHistoryEntry& entry : entries) {
            // Dropping entries with no files keeps every stored file list non-empty, which
            // EntryNaming relies on when it reads back().
            if (entry.FileList.empty()) continue;
            backups.owners_.push_back(owner);
            std::vector<std::wstring>& resolved = backups.resolved_.emplace_back();
            for (const std::wstring& path : entry.FileList) resolved.push_back(Resolved(path));
            backups.entries_.push_back(std::move(entry));
        }
    }
    return backups;
}

const TBackupHistoryEntry* RecordedBackups::EntryNaming(const std::wstring& path, bool* last,
                                                        const std::wstring& writer) const {
    const std::wstring resolved = Resolved(path);
    const auto names = [&](std::size_t i) {
        const std::vector<std::wstring>& files = resolved_[i];
        return std::find(files.begin(), files.end(), resolved) != files.end();
    };
    // First pass: whether the writer's own history names the path. If it does, the second pass
    // ignores other tasks' entries; if it does not, or no writer is given, every entry may answer.
    bool writerNames = false;
    for (std::size_t i = 0; i < entries_.size() && !writer.empty() && !writerNames; ++i)
        writerNames = owners_[i] == writer && names(i);
    const TBackupHistoryEntry* newest = nullptr;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::vector<std::wstring>& files = resolved_[i];
        if (!names(i) || (writerNames && owners_[i] != writer)) continue;
        // Only strictly older entries are skipped, so of two with equal LastDate the later one
        // wins; `last` is rewritten with each new pick and so ends describing the returned entry.
        if (newest && entries_[i].LastDate < newest->LastDate) continue;
        newest = &entries_[i];
        if (last) *last = files.back() == resolved;
    }
    return newest;
}

std::wstring ChosenBackupDifference(const TBackupFileItem& item, const std::optional<BackupFileWriter>& writer) {
    if (item.Owner.empty()) return {};
    std::vector<std::wstring> runs;
    for (std::size_t at = 0; at < item.Runs.size();) {
        // A missing space clamps to the end, and empty pieces from repeated spaces are dropped:
        // "r1  r2" gives {r1, r2}.
        const std::size_t space = std::min(item.Runs.find(L' ', at), item.Runs.size());
        if (space > at) runs.push_back(item.Runs.substr(at, space - at));
        at = space + 1;
    }
    // Files written before files said whose they were say nothing, and are taken: a chain begun
    // then and gone on since holds both kinds.
    if (!writer) return {};
    if (writer->Task != item.Owner)
        return FormatLogText(L"it holds a backup of another task (\"%s\")", {writer->TaskName});
    // An empty run list accepts a file of any run of the owning task.
    if (!runs.empty() && std::find(runs.begin(), runs.end(), writer->Run) == runs.end())
        return L"it holds a backup of another run of the task";
    return {};
}

std::wstring RecordedBackupDifference(const TBackupHistoryEntry& entry,
                                      const std::vector<const TBackupChainEntry*>& held, bool lastOfEntry) {
    // Both bounds are formatted like header time codes so they compare as text with the codes
    // files hold.
    const std::wstring first = TimeCodeOf(entry.Date);
    const std::wstring last = TimeCodeOf(entry.LastDate);
    const std::wstring recorded = entry.Date == entry.LastDate
                                      ? L"the history records the backup made at " + Readable(first)
                                      : L"the history records the chain of the full backup made at " +
                                            Readable(first) + L", last run at " + Readable(last);
    std::wstring newest;
    for (const TBackupChainEntry* file : held) {
        // Time codes have a fixed width: as text they order as times do.
        bool agrees = !file->TimeCode.empty();
        // A full backup must be the entry's first run; a later file must fall after it and no
        // later than the last run. With first F and last L, a differential must continue F itself,
        // an incremental a run from F up to before L.
        if (agrees && file->Type == BackupType::Full) agrees = file->TimeCode == first;
        if (agrees && file->Type != BackupType::Full) {
            agrees = file->TimeCode > first && file->TimeCode <= last;
            agrees = agrees && (file->Type == BackupType::Differential ? file->BehindTimeCode == first
                                                : file->BehindTimeCode >= first && file->BehindTimeCode < last);
        }
        if (!agrees) return HeldText(*file) + L"; " + recorded;
        if (file->TimeCode > newest) newest = file->TimeCode;
    }
    // The entry's last file must hold its last run; an older fragment copied over it leaves newest
    // short of L.
    if (lastOfEntry && newest != last)
        return L"it holds no backup newer than the one made at " + Readable(newest) + L"; " + recorded;
    return {};
}

}  // namespace tw
