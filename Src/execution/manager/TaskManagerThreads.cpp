// The task manager's own threads: the status notifier, which turns the threads' signals into
// calls of the host, and the log writer, which appends every log entry to the files.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/program/LogQueue.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/link/HeadlessTaskHost.h"
#include "execution/manager/TaskManager.h"
#include "platform/Wait.h"
#include "stores/ErrorReports.h"
#include "stores/RunLogs.h"
#include "stores/StorePaths.h"

namespace {

constexpr std::int64_t kSemaphoreMaximum = 100000;
constexpr unsigned kPassPauseMs = 400;
constexpr unsigned kLogWritePollMs = 50;

void InstallSemaphore(tw::SemaphoreSlot& slot) {
    if (!slot.Get()) slot.Install(std::make_shared<tw::Semaphore>(0, kSemaphoreMaximum));
}

// Stops one of the manager's threads; its wait ends at the stop message already, the
// releases are for a thread that is between two waits.
void StopManagerThread(tw::WorkerThread& worker, std::initializer_list<tw::SemaphoreSlot*> wake) {
    if (!worker.IsStarted()) return;
    worker.Post(WM_STOP_THREAD);
    for (tw::SemaphoreSlot* slot : wake) slot->Release();
    if (WaitForHandlePumping(worker.EndSignal(), CTaskManager::kManagerThreadStopMs) == 0)
        worker.Join(0);
    else
        worker.Abandon();
}

void WriteEntries(std::vector<TLogEntry> entries) {
    if (entries.empty()) return;
    std::vector<TLogEntry> errors;
    // The error store takes its entries newest first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->LogType == 1) errors.push_back(*it);
    }
    if (!errors.empty()) AppendErrorEntries(tw::LogsFolder(), tw::ErrorReportsFilePath(), errors);
    while (!entries.empty()) {
        const int taskId = entries.front().CurrentTaskID;
        const auto others = std::stable_partition(
            entries.begin(), entries.end(), [taskId](const TLogEntry& entry) { return entry.CurrentTaskID == taskId; });
        AppendRunLogEntries(std::vector<TLogEntry>(entries.begin(), others), taskId);
        entries.erase(entries.begin(), others);
    }
}

// Writes what was taken from the write queue and tells the queue, for those who wait until
// their entries are on disk.
void WriteTaken(std::vector<TLogEntry> entries) {
    const std::size_t count = entries.size();
    WriteEntries(std::move(entries));
    g_LogWriteQueue.MarkHandled(count);
}

}  // namespace

namespace tw {

bool WaitForLogWrites(unsigned limitMs) {
    const std::uint64_t target = g_LogWriteQueue.PushedCount();
    for (unsigned waited = 0;; waited += kLogWritePollMs) {
        if (g_LogWriteQueue.HandledCount() >= target) return true;
        if (waited >= limitMs || !g_LogWriteSemaphore.Release()) return false;
        if (SleepInterruptible(kLogWritePollMs)) return false;
    }
}

}  // namespace tw

int CTaskManager::Start(CTaskHost* host, int withLink) {
    int serviceOwns = 0;
    if (AcquireRole(serviceOwns) == 0) return 0;
    host_.Open(host);
    const bool linked = withLink == 0 || link_.Start(serviceOwns);
    if (!runsTasksLocally_) return 0;
    InstallSemaphore(g_TaskStatusSemaphore);
    InstallSemaphore(g_LogEventSemaphore);
    InstallSemaphore(g_LogWriteSemaphore);
    if (!notifier_.IsStarted() || notifier_.HasEnded()) notifier_.Start([this] { return StatusNotifierThread(this); });
    if (!logWriter_.IsStarted() || logWriter_.HasEnded()) logWriter_.Start([this] { return LogWriterThread(this); });
    const bool running = !notifier_.HasEnded() && !logWriter_.HasEnded();
    return running && linked && notifier_.IsStarted() && logWriter_.IsStarted() ? 1 : 0;
}

int CTaskManager::Stop(int full) {
    // The host goes away after a full stop: from here on no thread reaches it, and the calls
    // under way end first (they may be waiting for this very thread, which serves them). A call
    // that takes long is waited for all the same: the host freed under it would corrupt memory.
    if (full)
        host_.CloseAndWait(tw::kHostCallsEndMs, [] {
            std::fprintf(stderr, "tarnwell: a thread is still in a call to the task host; waiting for it\n");
        });
    // The link thread goes first: it may itself be switching the mode.
    if (full) link_.Stop();
    if (runsTasksLocally_) {
        StopManagerThread(notifier_, {&g_TaskStatusSemaphore, &g_LogEventSemaphore});
        StopManagerThread(logWriter_, {&g_LogWriteSemaphore});
        g_TaskStatusSemaphore.Clear();
        g_LogEventSemaphore.Clear();
        g_LogWriteSemaphore.Clear();
    }
    ReleaseRole();
    return 1;
}

void CTaskManager::CallHost(const std::function<void(CTaskHost&)>& call) { host_.Run(call); }

int CTaskManager::StatusNotifierThread(CTaskManager* manager) {
    const auto status = g_TaskStatusSemaphore.Get();
    const auto events = g_LogEventSemaphore.Get();
    if (!status || !events) return -1;
    for (;;) {
        if (tw::TakeStopRequest()) return 0;
        const int woken = tw::WaitForAny({status.get(), events.get()}, tw::kInfinite, true);
        if (woken < 0) return -1;
        if (tw::TakeStopRequest()) return 0;
        // Every pending count is taken, so a burst of signals makes one pass.
        bool statusChanged = woken == 0;
        bool logged = woken == 1;
        while (status->TryTake()) statusChanged = true;
        while (events->TryTake()) logged = true;
        if (statusChanged) manager->CallHost([](CTaskHost& host) { host.OnTaskListRefresh(); });
        if (logged) {
            g_LogWriteSemaphore.Release();
            bool taken = false;
            manager->CallHost([&taken](CTaskHost& host) {
                host.OnTaskLogEvents();
                taken = true;
            });
            // Without a host nobody else takes the entries: they must not pile up.
            if (!taken) tw::DrainLogEventQueue();
            g_PendingLogEventCount = 0;
        }
        tw::SleepInterruptible(kPassPauseMs);
    }
}

int CTaskManager::LogWriterThread(CTaskManager* /*manager*/) {
    const auto written = g_LogWriteSemaphore.Get();
    if (!written) return -1;
    for (;;) {
        // A stop still writes what is queued: the last entries of stopped runs are not lost.
        if (tw::TakeStopRequest()) {
            for (auto left = g_LogWriteQueue.TakeSnapshot(); !left.empty(); left = g_LogWriteQueue.TakeSnapshot())
                WriteTaken(std::move(left));
            return 0;
        }
        if (tw::WaitForAny({written.get()}, tw::kInfinite, true) < 0) return -1;
        WriteTaken(g_LogWriteQueue.TakeSnapshot());
        tw::SleepInterruptible(kPassPauseMs);
    }
}
