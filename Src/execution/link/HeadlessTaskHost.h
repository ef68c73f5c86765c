// The host of tasks that run without a window: it does to the files and lists what the task
// list does when it is told of a run start or of new log entries, so that a task runs fully
// without one.
#pragma once

#include <atomic>
#include <cstdint>

#include "execution/link/TaskHost.h"

class CHeadlessTaskHost : public CTaskHost {
public:
    // Opens the run's new run-log file and keeps the newest run logs as the options say.
    void OnTaskRunStarted(int taskId, int logSetId) override;
    void OnTaskListRefresh() override;
    // Takes every queued entry and puts the errors at the front of g_ErrorReports.
    void OnTaskLogEvents() override;

    std::uint64_t RunStartCount() const { return runStarts_.load(); }
    std::uint64_t RefreshCount() const { return refreshes_.load(); }

private:
    std::atomic<std::uint64_t> runStarts_{0};
    std::atomic<std::uint64_t> refreshes_{0};
};

namespace tw {

// Empties g_LogEventQueue as the task list does and returns how many entries it took;
// error entries are also put at the front of g_ErrorReports. Single consumer.
std::size_t DrainLogEventQueue();

}  // namespace tw
