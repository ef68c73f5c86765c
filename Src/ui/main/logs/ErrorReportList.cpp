#include "ui/main/logs/ErrorReportList.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "stores/StorePaths.h"

namespace tw {

namespace {

constexpr wchar_t kErrorsRoot[] = L"Errors";
constexpr int kAllActiveTasks = 0;
constexpr int kDeletedTasks = 7;

}  // namespace

namespace {

// Under g_ErrorReportsLock.
int DeleteRowsLocked(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int size = static_cast<int>(g_ErrorReports.size());
    std::vector<int> positions;
    std::vector<bool> removed(g_ErrorReports.size(), false);
    for (const int row : rows) {
        if (row < 0 || row >= size) continue;
        // Counted against the list as it shrinks, as the file shrinks with each removal; rows
        // go highest first, so a row's index is unchanged by the removals before it.
        const int remaining = size - static_cast<int>(positions.size());
        positions.push_back(remaining - 1 - row);
        removed[static_cast<std::size_t>(row)] = true;
    }
    // One pass over the list, however many rows go.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < g_ErrorReports.size(); ++i) {
        if (removed[i]) continue;
        if (kept != i) g_ErrorReports[kept] = std::move(g_ErrorReports[i]);
        ++kept;
    }
    g_ErrorReports.resize(kept);
    if (!positions.empty()) DeleteEntriesByIndex(ErrorReportsFilePath(), kErrorsRoot, positions);
    return static_cast<int>(positions.size());
}

// Under g_ErrorReportsLock. The mapping is its own inverse: it also gives a row's position.
int RowOfPositionLocked(int position) {
    const int size = static_cast<int>(g_ErrorReports.size());
    return position >= 0 && position < size ? size - 1 - position : -1;
}

}  // namespace

int DeleteErrorReportRows(std::vector<int> rows) {
    // The list's lock is held over the file's rewrite, so a report put at the front meanwhile
    // cannot shift the positions computed here.
    const std::lock_guard lock(g_ErrorReportsLock);
    return DeleteRowsLocked(std::move(rows));
}

int DeleteErrorReportsAt(const std::vector<int>& positions) {
    const std::lock_guard lock(g_ErrorReportsLock);
    std::vector<int> rows;
    for (const int position : positions) {
        const int row = RowOfPositionLocked(position);
        if (row >= 0) rows.push_back(row);
    }
    return DeleteRowsLocked(std::move(rows));
}

int DeleteAllErrorReports() {
    std::vector<int> rows;
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        for (int row = 0; row < static_cast<int>(g_ErrorReports.size()); ++row) rows.push_back(row);
    }
    return DeleteErrorReportRows(std::move(rows));
}

std::vector<TLogEntry> CopyErrorReports() {
    const std::lock_guard lock(g_ErrorReportsLock);
    return g_ErrorReports;
}

TErrorReportJump ErrorReportJumpOf(int row) {
    int taskId = -1;
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        if (row < 0 || row >= static_cast<int>(g_ErrorReports.size())) return {};
        taskId = g_ErrorReports[static_cast<std::size_t>(row)].CurrentTaskID;
    }
    TTask task;
    const bool deleted = CopyTaskRecord(taskId, task) && task.Deleted != 0;
    return {deleted ? kDeletedTasks : kAllActiveTasks, taskId};
}

TErrorReportJump ErrorReportJumpAt(int position) {
    int row = -1;
    {
        const std::lock_guard lock(g_ErrorReportsLock);
        row = RowOfPositionLocked(position);
    }
    return ErrorReportJumpOf(row);
}

std::wstring TaskNameOf(int taskId) {
    TTask task;
    return CopyTaskRecord(taskId, task) ? task.Name : std::wstring();
}

}  // namespace tw
