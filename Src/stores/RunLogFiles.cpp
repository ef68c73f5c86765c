#include <ctime>
#include <set>
#include <system_error>

#include "core/files/AtomicFile.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/StoreLock.h"
#include "core/program/TaskTable.h"
#include "core/text/DecimalText.h"
#include "core/text/TextHelpers.h"
#include "platform/FolderCreation.h"
#include "platform/PathText.h"
#include "platform/TextCodec.h"
#include "stores/NumberedEntries.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"

namespace {

constexpr wchar_t kRunLogRoot[] = L"Log_File";
constexpr wchar_t kEntryPrefix[] = L"Log";

struct SetPaths {
    int id = 0;
    std::wstring logPath;
    std::wstring indexPath;
    std::wstring logFileName;
};

bool CopySetPaths(int logSetId, SetPaths& out) {
    return tw::WithTaskLogSet(logSetId, [&out](TTaskLogSet& set) {
        out = {set.Id, set.LogPath, set.IndexPath, set.LogFileName};
    });
}

// "<task id>-<year>-<month>-<day> <hour>-<minute>-<second>.log" in local time; a second
// run within the same second gets " (2)", " (3)", ... so that no run log replaces another
// and no name is listed twice in the index (even when the first file was deleted).
std::wstring NewRunLogName(int taskId, std::int64_t now, const SetPaths& set, const std::wstring& folder) {
    const std::time_t time = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&time, &local);
    const std::wstring stem = std::to_wstring(taskId) + L"-" + std::to_wstring(local.tm_year + 1900) + L"-" +
                              std::to_wstring(local.tm_mon + 1) + L"-" + std::to_wstring(local.tm_mday) + L" " +
                              std::to_wstring(local.tm_hour) + L"-" + std::to_wstring(local.tm_min) + L"-" +
                              std::to_wstring(local.tm_sec);
    const std::set<std::wstring> listed = tw::ListedRunLogs(tw::LogsPathOf(set.indexPath));
    const auto taken = [&](const std::wstring& name) {
        std::error_code error;
        return listed.contains(set.logPath + name) || std::filesystem::exists(tw::WideToPath(folder + name), error);
    };
    std::wstring name = stem + L".log";
    for (int n = 2; taken(name); ++n) name = stem + L" (" + std::to_wstring(n) + L").log";
    return name;
}

// The full path of a run-log file that the index lists for the set: only files inside the
// set's own folder are ever deleted through it.
std::wstring OwnRunLogFile(const SetPaths& set, const std::wstring& tailPath) {
    if (tailPath.compare(0, set.logPath.size(), set.logPath) != 0) return {};
    const std::wstring folder = tw::LogsPathOf(set.logPath);
    if (folder.empty()) return {};
    const auto full = tw::ResolveInside(folder + L"/", tailPath.substr(set.logPath.size()));
    return full ? tw::PathToWide(*full) : std::wstring();
}

// Keeps the newest `keep` run logs of the set: the older files are deleted and their index
// entries removed.
void KeepNewestRunLogs(const SetPaths& set, int taskId, int keep) {
    const int total = ReadLogFileTotal(tw::LogsPathOf(set.indexPath), L"Index");
    if (total <= keep) return;
    std::vector<int> positions;
    for (int n = total - keep - 1; n >= 0; --n) {
        TLogIndexEntry entry;
        if (ReadRunLogIndexEntry(taskId, entry, n) == 0) {
            if (const std::wstring file = OwnRunLogFile(set, entry.Tail_Path); !file.empty()) {
                std::error_code error;
                std::filesystem::remove(tw::WideToPath(file), error);
            }
        }
        positions.push_back(n);
    }
    DeleteRunLogIndexEntries(taskId, positions);
}

// Loads a run log named by its path below the logs folder, taking the store lock for the
// load only, and reads its Total; false when the path leaves the folder or the file does not
// load.
bool LoadRunLogFile(CEncryptedXmlDocument& doc, const std::wstring& relativePath, int& total) {
    const std::wstring file = tw::LogsPathOf(relativePath);
    if (file.empty()) return false;
    {
        const tw::StoreFilesGuard guard;
        if (doc.Load(file, tw::StorePassword(), kRunLogRoot) != 0) return false;
    }
    doc.MoveTo(L"Count");
    total = tw::ReadDecimalInt32(doc.GetChildContent(L"Total"));
    return true;
}

}  // namespace

int StartRunLog(int logSetId, int taskId) {
    TTask task;
    if (!tw::CopyTaskRecord(taskId, task)) return -1;
    const std::wstring taskFolder = tw::LogsPathOf(task.LogPath);
    if (taskFolder.empty()) return -1;
    const int code = tw::MakeFolder(taskFolder);
    if (!tw::FolderCreationSucceeded(code)) return code;
    SetPaths set;
    if (!CopySetPaths(logSetId, set)) return -1;
    const std::wstring setFolder = tw::LogsPathOf(set.logPath);
    if (setFolder.empty()) return -1;

    const std::int64_t now = CurrentLocalTime64();
    std::wstring tail;
    {
        // The table and log-set locks are taken only after the store lock is released, so
        // that a thread holding one of them may call a store operation without a deadlock.
        const tw::StoreFilesGuard guard;
        CEncryptedXmlDocument doc;
        doc.NewDocument(kRunLogRoot);
        doc.AddChildAndEnter(L"Count");
        doc.AddChild(L"Total", L"0");
        tail = set.logPath + NewRunLogName(taskId, now, set, setFolder + L"/");
        const std::wstring file = tw::LogsPathOf(tail);
        if (file.empty() || doc.Save(file, tw::StorePassword()) != 0) return -1;
        AddRunLogIndexEntry(tail, std::to_wstring(now), tw::LogsPathOf(set.indexPath));
    }
    tw::WithTaskLogSet(logSetId, [&](TTaskLogSet& live) {
        live.LogFileName = tail;
        if (live.OldestRunTime == 0) live.OldestRunTime = now;
        live.Entries.clear();
    });
    const auto lock = tw::LockTaskTable();
    if (CTaskListItem* item = GetTaskListItem(taskId)) item->Task.LogFileName = tail;
    return 0;
}

int BeginRunLog(int logSetId, int taskId) {
    const int result = StartRunLog(logSetId, taskId) == 0 ? 1 : 0;
    const TOptions options = tw::CopyOptions();
    SetPaths set;
    // The run log just started always stays, whatever a damaged options file asks.
    if (options.DeleteLogMethod == 2 && CopySetPaths(logSetId, set))
        KeepNewestRunLogs(set, taskId, std::max(options.DeleteLogNumberByTimes, 1));
    return result;
}

int AppendRunLogEntries(const std::vector<TLogEntry>& entries, int taskId) {
    if (entries.empty()) return -1;
    SetPaths set;
    if (!CopySetPaths(entries.front().LogID, set)) return -1;
    const std::wstring folder = tw::LogsPathOf(set.logPath);
    if (folder.empty()) return -1;
    const int code = tw::MakeFolder(folder);
    if (!tw::FolderCreationSucceeded(code)) return code;

    CEncryptedXmlDocument doc;
    std::wstring file = tw::LogsPathOf(set.logFileName);
    bool loaded = false;
    {
        const tw::StoreFilesGuard guard;
        loaded = !file.empty() && doc.Load(file, tw::StorePassword(), kRunLogRoot) == 0;
    }
    if (!loaded) {
        // No current run log, or its file was deleted: these entries open a new one.
        if (const int started = StartRunLog(set.id, taskId); started != 0) return started;
        if (!CopySetPaths(set.id, set)) return -1;
        file = tw::LogsPathOf(set.logFileName);
        if (file.empty()) return -1;
    }
    std::vector<TLogEntry> written;
    int saved = 0;
    {
        const tw::StoreFilesGuard guard;
        // Loaded again under the lock that covers the save; entries are never written into
        // a document that is not a run log.
        if (doc.Load(file, tw::StorePassword(), kRunLogRoot) != 0) return -1;
        doc.MoveTo(L"Count");
        int n = std::max(tw::ReadDecimalInt32(doc.GetChildContent(L"Total")), 0);
        for (const auto& entry : entries) {
            if (entry.CurrentTaskID != taskId) continue;
            doc.MoveToRoot(1);
            if (doc.AddChildAndEnter(kEntryPrefix + std::to_wstring(n)) != 0) break;
            doc.AddChild(L"Time", std::to_wstring(entry.Date));
            doc.AddChild(L"Type", std::to_wstring(entry.LogType));
            doc.AddChild(L"Info", entry.LogInformation);
            ++n;
            written.push_back(entry);
        }
        doc.MoveToRoot(1);
        doc.MoveTo(L"Count");
        doc.SetChildContent(L"Total", std::to_wstring(n));
        saved = doc.Save(file, tw::StorePassword());
    }
    tw::WithTaskLogSet(set.id, [&written](TTaskLogSet& live) {
        live.Entries.insert(live.Entries.end(), written.begin(), written.end());
    });
    return saved;
}

int ReadRunLogEntry(CEncryptedXmlDocument& doc, TLogEntry& entry, int withTaskId) {
    entry.Date = tw::ReadDecimalInt64(doc.GetChildContent(L"Time"));
    entry.LogType = tw::ReadDecimalInt32(doc.GetChildContent(L"Type"));
    entry.LogInformation = doc.GetChildContent(L"Info");
    if (withTaskId == 1) entry.CurrentTaskID = tw::ReadDecimalInt32(doc.GetChildContent(L"CurrentTaskID"));
    return 0;
}

int LoadRunLogEntries(std::vector<TLogEntry>& entries, const std::wstring& relativePath) {
    entries.clear();
    CEncryptedXmlDocument doc;
    int count = 0;
    if (!LoadRunLogFile(doc, relativePath, count)) return -1;
    for (int i = 0; i < count; ++i) {
        doc.MoveToRoot(1);
        if (doc.MoveTo(kEntryPrefix + std::to_wstring(i)) != 0) return -1;
        TLogEntry entry;
        ReadRunLogEntry(doc, entry, 0);
        entries.push_back(entry);
    }
    return 0;
}

int ExportRunLogToText(const std::wstring& relativePath, const std::wstring& outputPath, RunLogTextEncoding encoding) {
    CEncryptedXmlDocument doc;
    int total = 0;
    if (!LoadRunLogFile(doc, relativePath, total)) return -1;
    std::wstring text;
    int lines = 0;
    // Numbers in order, gaps skipped; the export ends at the last entry present even when
    // Total claims more.
    for (const auto& [number, position] : tw::NumberedEntries(doc, kEntryPrefix)) {
        if (lines >= total) break;
        doc.MoveToRoot(1);
        if (doc.MoveToChild(position) != 0) continue;
        TLogEntry entry;
        ReadRunLogEntry(doc, entry, 0);
        std::wstring when;
        FormatDisplayTime(when, entry.Date);
        const wchar_t* kind = entry.LogType == 1 ? L"\t\tError Info" : entry.LogType == 0 ? L"\t\tGeneral Info" : L"";
        text += L"[" + when + L"]" + kind + L"\t\t" + entry.LogInformation + L"\r\n";
        ++lines;
    }
    const std::string bytes = encoding == RunLogTextEncoding::Utf8 ? tw::WideToUtf8(text) : tw::WideToUtf16Le(text);
    return tw::WriteFileAtomically(tw::WideToPath(outputPath), bytes) ? 0 : -1;
}
