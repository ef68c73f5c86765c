#include "stores/BackupHistory.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/files/AtomicFile.h"
#include "core/program/StoreLock.h"
#include "core/text/DecimalText.h"
#include "core/text/TextHelpers.h"
#include "core/xml/FieldTree.h"
#include "platform/FolderCreation.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/StorePaths.h"
#include "stores/TaskFolderNames.h"

namespace {

constexpr wchar_t kRoot[] = L"BackupHistory";
constexpr wchar_t kEntry[] = L"BackupHistory";

const tw::FieldNodes& HistoryEntryFields() {
    using R = TBackupHistoryEntry;
    static const tw::FieldNodes fields = {
        tw::TimeField(L"Date", &R::Date),
        tw::TextField(L"BackupPath", &R::BackupPath),
        tw::TextListNode(L"FileList", &R::FileList),
        tw::TimeField(L"LastDate", &R::LastDate),
        tw::IntField(L"BackupTimes", &R::BackupTimes),
        tw::IntField(L"IsFinish", &R::IsFinish),
        tw::IntField(L"BackupType", &R::BackupType),
        tw::TextField(L"LastBackupName", &R::LastBackupName),
        tw::IntField(L"LastIsRealZip", &R::LastIsRealZip),
        tw::TimeField(L"ServerDate", &R::ServerDate),
        tw::TimeField(L"ServerLastDate", &R::ServerLastDate),
        tw::IntField(L"TimeZone", &R::TimeZone),
        tw::TextField(L"ServerLastLogFile", &R::ServerLastLogFile),
        tw::SizeField(L"ServerLastLogPos", &R::ServerLastLogPos),
        tw::TextField(L"ServerLastLogGtid", &R::ServerLastLogGtid),
        tw::TimeField(L"ServerLastLogMade", &R::ServerLastLogMade),
        tw::TimeField(L"ServerLastLogSeen", &R::ServerLastLogSeen),
        tw::IntField(L"Incomplete", &R::Incomplete),
        tw::TextField(L"CommitMark", &R::CommitMark),
        tw::IntField(L"XaFollowed", &R::XaFollowed),
        tw::TextListNode(L"XaPrepared", &R::XaPrepared),
        tw::TextListNode(L"XaLeftOut", &R::XaLeftOut),
        tw::TextListNode(L"RunIds", &R::RunIds),
    };
    return fields;
}

bool InsideHistory(const std::wstring& folder, const std::wstring& path) {
    return tw::LiesInside(tw::HistoryFolder(), folder) && tw::LiesInside(tw::HistoryFolder(), path);
}

// The value of a 64-bit key, 0 when the element lacks it.
std::int64_t TimeOrZero(const CEncryptedXmlDocument& doc, const wchar_t* key) {
    std::wstring text;
    return doc.ReadChildContent(key, text) == 0 ? tw::ReadDecimalInt64(text) : 0;
}

void SetTotal(CEncryptedXmlDocument& doc, int total) {
    doc.MoveToRoot(1);
    doc.MoveToOrCreate(L"Count");
    doc.SetChildContent(L"Total", std::to_wstring(total));
    doc.MoveToRoot(1);
}

// The Total of a loaded file; false when "Count" or its "Total" is missing.
bool ReadTotal(CEncryptedXmlDocument& doc, int& total) {
    doc.MoveToRoot(1);
    std::wstring text;
    const bool found = doc.MoveTo(L"Count") == 0 && doc.ReadChildContent(L"Total", text) == 0;
    doc.MoveToRoot(1);
    total = tw::ReadDecimalInt32(text);
    return found;
}

// Makes the folder of a history file: 0, -1 when the folder or the file lies outside the
// history folder, or the folder-creation code of a failure.
int MakeHistoryFolder(const std::wstring& folder, const std::wstring& path) {
    if (!InsideHistory(folder, path)) return -1;
    const int code = tw::MakeFolder(folder);
    return tw::FolderCreationSucceeded(code) ? 0 : code;
}

// What is wrong with a history file that is there; empty when it reads as a history.
std::wstring UnreadableReason(const std::wstring& path) {
    std::string bytes;
    errno = 0;
    if (!tw::ReadWholeFile(tw::WideToPath(path), bytes)) {
        const int error = errno != 0 ? errno : EIO;
        return tw::Utf8ToWide(std::generic_category().message(error));
    }
    if (bytes.empty()) return L"it is empty";
    CEncryptedXmlDocument doc;
    if (doc.Load(path, tw::StorePassword(), kRoot) != 0)
        return L"it is damaged: what it holds does not read as a backup history";
    int total = 0;
    if (!ReadTotal(doc, total)) return L"it is damaged: it lacks its count of entries";
    return {};
}

// Renames an unreadable history out of the way, to the first free name that says what it is.
// The new path, or empty with errno set.
std::wstring KeepAside(const std::wstring& path) {
    const std::filesystem::path from = tw::WideToPath(path);
    for (int number = 1; number < 1000; ++number) {
        std::filesystem::path to = from;
        to += number == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(number);
        // No replace: an earlier history kept aside stays as it was.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            tw::SyncFolder(from.parent_path());
            return tw::PathToWide(to);
        }
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

// Loads the history file, or starts a new one when there is none; the Total it holds (0 for a
// new file). A file that is there but cannot be read is kept aside first (never written over):
// -1 with errno set when that fails.
int LoadOrStartHistory(CEncryptedXmlDocument& doc, const std::wstring& path, tw::HistoryKeptAside* aside) {
    int total = 0;
    if (doc.Load(path, tw::StorePassword(), kRoot) == 0 && ReadTotal(doc, total)) return total;
    struct stat status {};
    if (::lstat(tw::WideToPath(path).c_str(), &status) != 0) {
        if (errno != ENOENT) return -1;
    } else {
        const std::wstring reason = UnreadableReason(path);
        const std::wstring keptAs = KeepAside(path);
        if (keptAs.empty()) return -1;
        if (aside) *aside = {keptAs, reason};
    }
    doc.NewDocument(kRoot);
    SetTotal(doc, 0);
    return 0;
}

bool Lists(const std::vector<std::wstring>& names, const std::wstring& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Takes the items naming one of `names` out of the file list of the entry at `position`; the
// list's Total follows.
void RemoveListedNames(CEncryptedXmlDocument& doc, int position, const std::vector<std::wstring>& names) {
    const auto enterList = [&doc, position] {
        doc.MoveToRoot(1);
        return doc.MoveToChild(position + 1) == 0 && doc.MoveTo(L"FileList") == 0;
    };
    if (!enterList()) return;
    int kept = 0;
    for (int item = doc.GetChildCount() - 1; item >= 1; --item) {
        if (doc.MoveToChild(item) != 0) continue;
        std::wstring name;
        const bool listed = doc.ReadChildContent(L"FileList", name) == 0;
        if (listed && Lists(names, name)) {
            doc.RemoveCurrent();
            if (!enterList()) return;
            continue;
        }
        kept += listed ? 1 : 0;
        doc.MoveToParent();
    }
    doc.SetChildContent(L"Total", std::to_wstring(kept));
    doc.MoveToRoot(1);
}

// A name holds the file of the last run that wrote it: the entries before `end` (0-based) stop
// naming any of `names`, and an entry left naming nothing goes, as the backup it recorded did
// (an entry whose list was empty already, its files sent away, stays). The entries removed.
int ForgetNames(CEncryptedXmlDocument& doc, int end, const std::vector<std::wstring>& names) {
    if (names.empty()) return 0;
    int removed = 0;
    for (int position = end - 1; position >= 0; --position) {
        TBackupHistoryEntry older;
        if (ReadHistoryEntry(older, doc, position) != 0) break;
        const auto named = std::count_if(older.FileList.begin(), older.FileList.end(),
                                         [&names](const std::wstring& file) { return Lists(names, file); });
        if (named == 0) continue;
        if (static_cast<std::size_t>(named) < older.FileList.size()) {
            RemoveListedNames(doc, position, names);
            continue;
        }
        doc.MoveToRoot(1);
        if (doc.MoveToChild(position + 1) == 0) {
            doc.RemoveCurrent();
            ++removed;
        }
        doc.MoveToRoot(1);
    }
    return removed;
}

}  // namespace

namespace tw {

std::wstring HistoryPathOf(const std::wstring& relativePath) {
    const auto full = ResolveInside(HistoryFolder(), relativePath);
    return full ? PathToWide(*full) : std::wstring();
}

CommitRecords HistoryCommitRecords(const std::wstring& path) {
    CommitRecords records;
    std::error_code error;
    if (!std::filesystem::exists(WideToPath(path), error)) {
        records.Readable = !error;
        return records;
    }
    std::vector<TBackupHistoryEntry> entries;
    if (LoadHistoryEntries(path, entries) != 0) {
        records.Readable = false;
        return records;
    }
    for (const TBackupHistoryEntry& entry : entries) {
        if (!entry.CommitMark.empty()) records.Marks.push_back(WideToUtf8(entry.CommitMark));
        for (const std::wstring& file : entry.FileList) records.Files.push_back(WideToPath(file));
    }
    return records;
}

std::wstring HistoryUnreadableReason(const std::wstring& path) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(WideToPath(path), error))) {
        return error && error != std::errc::no_such_file_or_directory ? Utf8ToWide(error.message()) : std::wstring();
    }
    return UnreadableReason(path);
}

}  // namespace tw

int MakeHistoryIndexPath(int taskId, std::wstring& relativePath) {
    const std::wstring name = tw::TaskFolderNameForId(taskId);
    const int code = tw::MakeFolder(tw::HistoryFolder() + name + L"/");
    if (!tw::FolderCreationSucceeded(code)) return code;
    relativePath = name + L"\\" + tw::kHistoryFileName;
    return 0;
}

int WriteHistoryEntry(CEncryptedXmlDocument& doc, const TBackupHistoryEntry& entry) {
    doc.MoveToRoot(1);
    if (doc.AddChildAndEnter(kEntry) != 0) return -1;
    tw::WriteFields(HistoryEntryFields(), &entry, doc);
    doc.MoveToRoot(1);
    return 0;
}

int AppendHistoryEntry(const TBackupHistoryEntry& entry, const std::wstring& folder, const std::wstring& path,
                       tw::HistoryKeptAside* aside) {
    if (const int ready = MakeHistoryFolder(folder, path); ready != 0) return ready;
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    const int total = LoadOrStartHistory(doc, path, aside);
    if (total < 0) return -1;
    if (WriteHistoryEntry(doc, entry) != 0) return -1;
    SetTotal(doc, std::max(total, 0) + 1);
    return doc.Save(path, tw::StorePassword());
}

int AppendSucceedingHistoryEntry(const TBackupHistoryEntry& entry, const std::wstring& folder, const std::wstring& path,
                                 const std::vector<std::wstring>& gone, tw::HistoryKeptAside* aside) {
    if (const int ready = MakeHistoryFolder(folder, path); ready != 0) return ready;
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    const int total = LoadOrStartHistory(doc, path, aside);
    if (total < 0) return -1;
    if (entry.Incomplete == 0) {
        // Back to the newest complete chain: the incomplete ones after it were kept open only
        // because nothing whole had followed it yet.
        for (int position = total - 1; position >= 0; --position) {
            TBackupHistoryEntry older;
            if (ReadHistoryEntry(older, doc, position) != 0) break;
            if (older.IsFinish != 1) {
                doc.MoveToRoot(1);
                if (doc.MoveToChild(position + 1) != 0 || doc.SetChildContent(L"IsFinish", L"1") != 0) return -1;
                doc.MoveToRoot(1);
            }
            if (older.Incomplete == 0) break;
        }
    }
    std::vector<std::wstring> names = entry.FileList;
    names.insert(names.end(), gone.begin(), gone.end());
    const int removed = ForgetNames(doc, total, names);
    if (WriteHistoryEntry(doc, entry) != 0) return -1;
    SetTotal(doc, std::max(total - removed, 0) + 1);
    return doc.Save(path, tw::StorePassword());
}

int ReplaceLastHistoryEntry(const TBackupHistoryEntry& entry, const std::wstring& folder, const std::wstring& path,
                            tw::HistoryKeptAside* aside) {
    if (const int ready = MakeHistoryFolder(folder, path); ready != 0) return ready;
    const tw::StoreFilesGuard guard;
    CEncryptedXmlDocument doc;
    int total = LoadOrStartHistory(doc, path, aside);
    if (total < 0) return -1;
    if (total >= 1) {
        // Removing the child at Total must never hit "Count": a file whose Total claims
        // more entries than it holds is left alone.
        doc.MoveToRoot(1);
        if (doc.MoveToChild(total) != 0) return -1;
        doc.RemoveCurrent();
        total -= ForgetNames(doc, total - 1, entry.FileList);
    } else {
        // Nothing to replace: the entry becomes the only one.
        total = 1;
    }
    if (WriteHistoryEntry(doc, entry) != 0) return -1;
    SetTotal(doc, total);
    return doc.Save(path, tw::StorePassword());
}

int ReadHistoryEntry(TBackupHistoryEntry& entry, CEncryptedXmlDocument& doc, int position) {
    doc.MoveToRoot(1);
    if (doc.MoveToChild(position + 1) != 0) return -1;
    tw::ReadFields(HistoryEntryFields(), &entry, doc);
    std::wstring text;
    if (doc.ReadChildContent(L"ServerDate", text) != 0) entry.ServerDate = TimeOrZero(doc, L"Date");
    if (doc.ReadChildContent(L"ServerLastDate", text) != 0) entry.ServerLastDate = TimeOrZero(doc, L"LastDate");
    if (doc.ReadChildContent(L"TimeZone", text) != 0) GetTimeZoneOffsetHours(entry.TimeZone);
    // An entry without a log position must not inherit one from the record it is read into.
    if (doc.ReadChildContent(L"ServerLastLogFile", text) != 0 || doc.ReadChildContent(L"ServerLastLogPos", text) != 0) {
        entry.ServerLastLogFile.clear();
        entry.ServerLastLogPos = 0;
    }
    if (doc.ReadChildContent(L"ServerLastLogGtid", text) != 0) entry.ServerLastLogGtid.clear();
    if (doc.ReadChildContent(L"ServerLastLogMade", text) != 0) entry.ServerLastLogMade = 0;
    if (doc.ReadChildContent(L"ServerLastLogSeen", text) != 0) entry.ServerLastLogSeen = 0;
    if (doc.ReadChildContent(L"CommitMark", text) != 0) entry.CommitMark.clear();
    // Nor may it take the XA transactions of another chain.
    if (doc.ReadChildContent(L"XaFollowed", text) != 0) entry.XaFollowed = 0;
    if (doc.MoveTo(L"XaPrepared") == 0)
        doc.MoveToParent();
    else
        entry.XaPrepared.clear();
    if (doc.MoveTo(L"XaLeftOut") == 0)
        doc.MoveToParent();
    else
        entry.XaLeftOut.clear();
    // Nor the runs of another chain.
    if (doc.MoveTo(L"RunIds") == 0)
        doc.MoveToParent();
    else
        entry.RunIds.clear();
    doc.MoveToRoot(1);
    return 0;
}

int ReadLastHistoryEntry(const std::wstring& path, TBackupHistoryEntry& entry) {
    if (!tw::LiesInside(tw::HistoryFolder(), path)) return -1;
    CEncryptedXmlDocument doc;
    {
        const tw::StoreFilesGuard guard;
        if (doc.Load(path, tw::StorePassword(), kRoot) != 0) return -1;
    }
    int total = 0;
    if (!ReadTotal(doc, total)) return -1;
    return ReadHistoryEntry(entry, doc, total - 1);
}

int LoadHistoryEntries(const std::wstring& path, std::vector<TBackupHistoryEntry>& entries) {
    if (!tw::LiesInside(tw::HistoryFolder(), path)) return -1;
    CEncryptedXmlDocument doc;
    {
        const tw::StoreFilesGuard guard;
        if (doc.Load(path, tw::StorePassword(), kRoot) != 0) return -1;
    }
    // Without its count the file is no history: read as one without entries, it would tell a
    // killed run's commit that nothing was recorded, and the commit would be rolled back.
    int count = 0;
    if (!ReadTotal(doc, count)) return -1;
    for (int i = 0; i < count; ++i) {
        // Each entry from the defaults: a key it lacks never takes the value of the entry before.
        TBackupHistoryEntry record;
        if (const int read = ReadHistoryEntry(record, doc, i); read != 0) return read;
        entries.push_back(std::move(record));
    }
    return 0;
}
