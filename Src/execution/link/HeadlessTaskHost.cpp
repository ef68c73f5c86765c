/*
 * Host callbacks for runs without a window: a run start opens its run log and is counted, a list
 * refresh is only counted, and log events are drained into the error reports.
 */
#include "execution/link/HeadlessTaskHost.h"

#include <mutex>
#include <vector>

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "stores/RunLogs.h"

void CHeadlessTaskHost::OnTaskRunStarted(int taskId, int logSetId) {
    BeginRunLog(logSetId, taskId);
    runStarts_.fetch_add(1);
}

void CHeadlessTaskHost::OnTaskListRefresh() { refreshes_.fetch_add(1); }

void CHeadlessTaskHost::OnTaskLogEvents() { tw::DrainLogEventQueue(); }

namespace tw {

std::size_t DrainLogEventQueue() {
    const std::vector<TLogEntry> taken = g_LogEventQueue.TakeSnapshot();
    // The snapshot is taken before the lock, which is held only while the reports change.
    const std::lock_guard lock(g_ErrorReportsLock);
    for (const auto& entry : taken) {
        // Each kept entry goes to the front, so one drain reverses the snapshot's order.
        if (entry.LogType == 1) g_ErrorReports.insert(g_ErrorReports.begin(), entry);
    }
    // Counts every entry taken, not only those kept.
    return taken.size();
}

}  // namespace tw
