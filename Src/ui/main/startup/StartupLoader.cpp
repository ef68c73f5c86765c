#include "ui/main/startup/StartupLoader.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/ProgramGlobals.h"
#include "core/TaskStore.h"
#include "core/TaskTable.h"
#include "execution/TaskManager.h"
#include "stores/ConnectionsFile.h"
#include "stores/ErrorReports.h"
#include "stores/OptionsFile.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"

namespace {

constexpr wchar_t kTaskListRoot[] = L"TaskLists";
constexpr wchar_t kConnectionsRoot[] = L"Connections";
constexpr wchar_t kErrorsRoot[] = L"Errors";
constexpr wchar_t kTotal[] = L"Total";

// A task's log set as start-up finds it: the entries of its newest run log.
int AddLogSetOf(TTask& task) {
    TLogIndexEntry newest;
    ReadRunLogIndexEntry(task.ID, newest, GetTaskRunLogCount(task.ID) - 1);
    TTaskLogSet set;
    if (!newest.Tail_Path.empty()) LoadRunLogEntries(set.Entries, newest.Tail_Path);
    TLogIndexEntry scratch;
    InitTaskLogSet(set, scratch, task);
    const std::lock_guard lock(g_TaskLogSetsLock);
    g_TaskLogSets.push_back(set);
    return set.Id;
}

}  // namespace

std::wstring CStartupLoader::ProgressText(const std::wstring& text, int position, int range) {
    // A damaged file (no "Count") can make the sum of totals 0 or less.
    const long long percent = static_cast<long long>(position) * 100 / std::max(range, 1);
    return text + std::to_wstring(percent) + L"%";
}

void CStartupLoader::Show(const wchar_t* text) {
    progress_.ShowProgress(ProgressText(text, position_, range_), position_);
}

int CStartupLoader::Run() {
    const int sum = ReadCountValue(kTaskListRoot, kTotal, tw::TaskListFilePath()) +
                    ReadCountValue(kConnectionsRoot, kTotal, tw::ConnectionsFilePath()) +
                    ReadCountValue(kErrorsRoot, kTotal, tw::ErrorReportsFilePath()) + 1;
    range_ = std::max(sum, 1);
    progress_.SetRange(range_);
    Show(L"Loading...");
    LoadTasks();
    LoadConnections();
    LoadErrorReports();
    LoadOptionsFile();
    if (beforeFinalWait_) beforeFinalWait_();
    FinalWait();
    progress_.Done();
    return 0;
}

void CStartupLoader::Stop() {
    {
        const std::lock_guard lock(stopLock_);
        stop_ = true;
    }
    stopped_.notify_all();
}

void CStartupLoader::LoadTasks() {
    std::vector<TTask> tasks;
    if (LoadTaskList(tasks, tw::TaskListFilePath()) != 0) return;
    const int count =
        std::min<int>(ReadCountValue(kTaskListRoot, kTotal, tw::TaskListFilePath()), static_cast<int>(tasks.size()));
    ClearTaskLogSets();
    for (int i = 0; i < count; ++i) {
        TTask task = tasks[static_cast<std::size_t>(i)];
        CTaskListItem item;
        if (g_TaskManager.AddTask(item, task)) {
            const int logSetId = AddLogSetOf(task);
            const auto table = tw::LockTaskTable();
            if (CTaskListItem* added = GetTaskListItem(task.ID)) {
                added->LogSetId = logSetId;
                // The log set may have found the current run log gone.
                added->Task.LogFileName = task.LogFileName;
            }
        }
        ++position_;
        Show(L"Loading the tasks...");
    }
}

void CStartupLoader::LoadConnections() {
    const int total = ReadCountValue(kConnectionsRoot, kTotal, tw::ConnectionsFilePath());
    if (LoadConnectionList(tw::ConnectionsFilePath()) != 0) return;
    position_ += std::max(total, 0);
    Show(L"Loading the connections...");
}

void CStartupLoader::LoadErrorReports() {
    const std::wstring file = tw::ErrorReportsFilePath();
    const int total = ReadCountValue(kErrorsRoot, kTotal, file);
    std::vector<TLogEntry> reports;
    if (LoadErrorEntries(reports, file) != 0) return;
    for (int i = std::min<int>(total, static_cast<int>(reports.size())) - 1; i >= 0; --i) {
        TLogEntry report = reports[static_cast<std::size_t>(i)];
        int logSetId = -1;
        {
            const auto table = tw::LockTaskTable();
            if (const CTaskListItem* item = GetTaskListItem(report.CurrentTaskID)) logSetId = item->LogSetId;
        }
        if (logSetId >= 0) {
            report.LogID = logSetId;
            const std::lock_guard lock(g_ErrorReportsLock);
            g_ErrorReports.push_back(report);
        } else {
            // From the last position to the first, so the positions not yet visited stay valid.
            DeleteEntryAt(file, kErrorsRoot, i);
        }
        ++position_;
        Show(L"Loading the error reports...");
    }
}

void CStartupLoader::LoadOptionsFile() {
    LoadOptions(tw::OptionsFilePath());
    ++position_;
    Show(L"Loading the system options...");
}

void CStartupLoader::FinalWait() {
    std::unique_lock lock(stopLock_);
    stopped_.wait_for(lock, std::chrono::milliseconds(finalWaitMs_), [this] { return stop_; });
}
