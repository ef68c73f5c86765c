// The life of a task thread: wait for the next due time (or a request to run at once), run,
// report, and wait again; a run-once thread ends after its run.
#include "execution/manager/TaskThread.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskStore.h"
#include "core/text/TextHelpers.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/link/TaskHost.h"
#include "execution/manager/TaskErrorMail.h"
#include "execution/runners/TaskRunners.h"
#include "execution/schedule/NextRunCalculation.h"
#include "platform/TextCodec.h"
#include "platform/ThreadRegistry.h"
#include "platform/Wait.h"
#include "stores/StorePaths.h"

namespace {

constexpr unsigned kWakeMs = 500;
constexpr unsigned kLogSettleMs = 1000;

enum class WaitEnd { Run, Stop, NoFurtherRun };

// What a wake reads of the task, under the table lock.
struct WakeFacts {
    bool automatic = false;
    TSchedulerData schedule;
};

// What a run needs of the task, read once under the table lock.
struct RunFacts {
    int id = 0;
    std::optional<TaskType> type;
    int logSetId = 0;
    std::wstring name;
};

class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> onExit) : onExit_(std::move(onExit)) {}
    ~ScopeExit() { onExit_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    std::function<void()> onExit_;
};

std::int64_t RoundDownToMinute(std::int64_t time) { return time - time % 60; }

// The earliest moment of the next run: a run never starts again within the guard.
std::int64_t EarliestNextRun(const CTaskListItem& item) {
    const auto table = tw::LockTaskTable();
    return item.Task.LastRunTime + tw::kRunGuardSeconds;
}

// Moves a state other than "run requested" to "waiting"; false when a run was requested.
bool EnterWaiting(CTaskListItem& item) {
    int state = item.State;
    while (state != 2 && !item.State.compare_exchange(state, 0)) {}
    return state != 2;
}

WakeFacts ReadWakeFacts(CTaskListItem& item, std::int64_t now, std::int64_t& earliest) {
    const auto table = tw::LockTaskTable();
    WakeFacts facts;
    facts.automatic = item.Task.UseScheduler != 0;
    TSchedulerData& schedule = item.Task.SchedulerData;
    if (facts.automatic && schedule.SchedulerType == 1 && schedule.MinutelyHMS == 0) {
        // A minutely task lays its grid on the minute its thread first wakes.
        schedule.MinutelyHMS = RoundDownToMinute(now);
        earliest = now + 1;
    }
    facts.schedule = schedule;
    return facts;
}

WaitEnd WaitForRun(const TTaskThreadParam& param, std::int64_t earliest, bool& due) {
    CTaskListItem& item = *param.Item;
    for (;;) {
        if (!EnterWaiting(item)) return WaitEnd::Run;
        SignalTaskStatusChanged();
        tw::ThreadMessage message;
        if (tw::PeekThreadMessage(message, true)) {
            if (message.message == WM_STOP_THREAD) return WaitEnd::Stop;
            if (message.message == WM_RUN_TASK_NOW) return WaitEnd::Run;
        }
        const std::int64_t now = CurrentLocalTime64();
        const WakeFacts facts = ReadWakeFacts(item, now, earliest);
        if (facts.automatic) {
            const tw::TaskWake wake = tw::ComputeTaskWake(now, earliest, facts.schedule);
            item.NextRunTime = wake.next;
            SignalTaskStatusChanged();
            if (wake.due) {
                due = true;
                return WaitEnd::Run;
            }
            if (wake.next == tw::kNoFurtherRun) return WaitEnd::NoFurtherRun;
        }
        tw::SleepInterruptible(kWakeMs);
        if (item.State == 2) return WaitEnd::Run;
    }
}

// Puts the item's run facts into the task-list file at once: a process that ends without its
// closing save (killed, the machine lost) or a service that never saves the list must not
// show an older run, or a failure as finished, at its next start.
void RecordRunFacts(const CTaskListItem& item) {
    TTask task;
    {
        const auto table = tw::LockTaskTable();
        task = item.Task;
    }
    RecordTaskRunFacts(tw::TaskListFilePath(), task);
}

// A run that ended with an error marks the task failed until a run succeeds. A run the user
// stopped made nothing: the task shows it stopped until a later run ends, and a failure before
// it stays on record for that later run to clear.
void NoteRunOutcome(CTaskListItem& item, int result, const std::wstring& errorText) {
    {
        const auto table = tw::LockTaskTable();
        item.Task.LastRunStopped = result == 2 ? 1 : 0;
        if (result != 2) item.Task.LastRunFailed = result != 0 || !errorText.empty() ? 1 : 0;
    }
    SignalTaskStatusChanged();
    RecordRunFacts(item);
}

RunFacts BeginRun(const TTaskThreadParam& param, bool due) {
    CTaskListItem& item = *param.Item;
    item.State = 2;
    SignalTaskStatusChanged();
    const std::int64_t now = CurrentLocalTime64();
    RunFacts facts;
    {
        const auto table = tw::LockTaskTable();
        TTask& task = item.Task;
        // A run by hand restarts the minute grid of a minutely task.
        if (!due && param.RunOnce == 0 && task.UseScheduler != 0 && task.SchedulerData.SchedulerType == 1)
            task.SchedulerData.MinutelyHMS = RoundDownToMinute(now);
        task.LastRunTime = now;
        facts = {task.ID, TaskTypeOf(task.Type), item.LogSetId, task.Name};
    }
    SignalTaskStatusChanged();
    RecordRunFacts(item);
    return facts;
}

bool QueueSettled(const CLogEntryQueue& queue, std::int64_t finish) {
    std::int64_t newest = 0;
    return !queue.GetNewestDate(newest) || newest > finish;
}

// Lets the log writer and the host take every entry of the run before the task shows as idle.
// A message (a stop) ends the wait early, and a host that stopped draining cannot hold the
// thread longer than tw::kRunEntriesWaitMs.
void WaitForRunEntries() {
    if (tw::SleepInterruptible(kLogSettleMs)) return;
    const std::int64_t finish = CurrentLocalTime64();
    for (unsigned waited = 0; waited < tw::kRunEntriesWaitMs; waited += kLogSettleMs) {
        g_LogEventSemaphore.Release();
        if (tw::SleepInterruptible(kLogSettleMs)) return;
        if (QueueSettled(g_LogEventQueue, finish) && QueueSettled(g_LogWriteQueue, finish)) return;
    }
}

// The runner's result; a runner that throws has failed, and says so in the run log and the
// error text like any other failure.
int CallRunner(TaskRunner runner, std::wstring& errorText, TLogEntry& target, const TTaskThreadParam& param) {
    std::wstring what;
    try {
        return runner(errorText, *param.Manager, *param.Item);
    } catch (const std::exception& error) {
        what = tw::Utf8ToWide(error.what());
    } catch (...) {
        what = L"unknown";
    }
    tw::PostErrorLine(&target, &errorText, L"The run ended with an unexpected error: " + what + L".");
    return -1;
}

// 2 when the run was cancelled.
int Run(const TTaskThreadParam& param, const RunFacts& facts) {
    param.Owner->CallHost([&facts](CTaskHost& host) { host.OnTaskRunStarted(facts.id, facts.logSetId); });
    TLogEntry target;
    target.LogID = facts.logSetId;
    target.CurrentTaskID = facts.id;
    PostTaskLogLine(target, 0, L"Running...");

    std::wstring errorText;
    const TaskRunner runner = FindTaskRunner(facts.type);
    const int result = runner ? CallRunner(runner, errorText, target, param) : 0;
    g_LogEventSemaphore.Release();
    NoteRunOutcome(*param.Item, result, errorText);
    if (result == 2) return 2;

    // Only a run without an error says it finished: after a failure the error is the last word.
    if (result == 0 && errorText.empty()) PostTaskLogLine(target, 0, L"Finished.");
    if (!errorText.empty() && tw::CopyOptions().UseSMTP != 0) SendRunErrorMail(target, facts.name, errorText);
    WaitForRunEntries();
    return result;
}

int TaskThreadLoop(const std::shared_ptr<TTaskThreadParam>& param) {
    CTaskListItem& item = *param->Item;
    for (;;) {
        if (tw::TakeStopRequest()) return 0;
        const std::int64_t earliest = EarliestNextRun(item);
        bool due = false;
        if (item.State != 2) {
            const WaitEnd end = WaitForRun(*param, earliest, due);
            if (end == WaitEnd::Stop) return 0;
            if (end == WaitEnd::NoFurtherRun) {
                // The item may be removed once the thread has left it: the state goes first.
                item.State = 1;
                param->Owner->ReleaseThreadOf(*param);
                SignalTaskStatusChanged();
                return 0;
            }
        }
        if (Run(*param, BeginRun(*param, due)) == 2) return 2;
        item.Progress = 0;
        SignalTaskStatusChanged();
        if (param->RunOnce != 0) {
            item.State = 1;
            param->Owner->ReleaseThreadOf(*param);
            SignalTaskStatusChanged();
            return 0;
        }
        item.State = 0;
        SignalTaskStatusChanged();
    }
}

}  // namespace

namespace tw {

TaskWake ComputeTaskWake(std::int64_t now, std::int64_t earliest, const TSchedulerData& schedule) {
    TaskWake wake;
    // The calculation never answers a moment before the one it is asked from: asked from now,
    // a due time would count only at a wake on its very second. Asking from the start of the
    // due window lets a late wake still run it; the guard after a run keeps it from running
    // twice.
    const std::int64_t windowStart = now - (kDueWindowSeconds - 1);
    wake.next = CScheduleCalculator::NextRunTime(std::max(earliest, windowStart), schedule);
    if (wake.next == 0) {
        wake.next = kNoFurtherRun;
        return wake;
    }
    wake.due = wake.next <= now && now < wake.next + kDueWindowSeconds;
    return wake;
}

int RunTaskThread(const std::shared_ptr<TTaskThreadParam>& param) {
    CTaskListItem& item = *param->Item;
    // However the thread ends, the item stops naming it (unless a stopper took it already).
    const ScopeExit release([&param] { param->Owner->ReleaseThreadOf(*param); });
    try {
        return TaskThreadLoop(param);
    } catch (...) {
        // Failures of the runner itself are taken in the run; anything else still must not
        // leave the task shown as running.
        item.State = 1;
        param->Owner->ReleaseThreadOf(*param);
        SignalTaskStatusChanged();
        return -1;
    }
}

}  // namespace tw
