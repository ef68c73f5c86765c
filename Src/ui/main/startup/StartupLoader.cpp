#include "ui/main/startup/StartupLoader.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "execution/manager/TaskManager.h"
#include "stores/ConnectionsFile.h"
#include "stores/ErrorReports.h"
#include "stores/OptionsFile.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"

namespace {

constexpr wchar_t kConnectionsRoot[] = L"Connections";
constexpr wchar_t kErrorsRoot[] = L"Errors";
constexpr wchar_t kTotal[] = L"Total";

// A task's log set as start-up finds it: the entries of its newest run log.
int AddLogSetOf(TTask& task) {
    TTaskLogSet set;
    InitTaskLogSetWithNewest(set, task);
    const int id = set.Id;
    const std::lock_guard lock(g_TaskLogSetsLock);
    g_TaskLogSets.push_back(std::move(set));
    return id;
}

}  // namespace

std::wstring CStartupLoader::ProgressText(const std::wstring& text, int position, int range) {
    // A damaged file (no "Count") can make the sum of totals 0 or less.
    const long long percent = static_cast<long long>(position) * 100 / std::max(range, 1);
    return text + std::to_wstring(percent) + L"%";
}

void CStartupLoader::Show(const wchar_t* text) {
    // A thousand tasks would repaint the splash a thousand times for the same text: only a
    // text that changed (a step or another percent) is shown.
    std::wstring shown = ProgressText(text, position_, range_);
    if (shown == lastShown_) return;
    lastShown_ = shown;
    progress_.ShowProgress(shown, position_);
}

int CStartupLoader::Run() {
    // The task list is read once: its Total for the bar's range, its tasks below.
    std::vector<TTask> tasks;
    int taskTotal = 0;
    const bool tasksLoaded = LoadTaskList(tasks, tw::TaskListFilePath(), taskTotal) == 0;
    const int sum = taskTotal + ReadCountValue(kConnectionsRoot, kTotal, tw::ConnectionsFilePath()) +
                    ReadCountValue(kErrorsRoot, kTotal, tw::ErrorReportsFilePath()) + 1;
    range_ = std::max(sum, 1);
    progress_.SetRange(range_);
    Show(L"Loading...");
    if (tasksLoaded) LoadTasks(tasks, taskTotal);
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

void CStartupLoader::LoadTasks(std::vector<TTask>& tasks, int total) {
    const int count = std::min<int>(total, static_cast<int>(tasks.size()));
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
