/*
 * Implements task control over the shared task table, always taking the table lock around item
 * access. Each operation first goes to the local runner or the service proxy, chosen per call from
 * runsTasksLocally_. Local task threads go through a life cycle: a thread that ends by itself
 * queues its block in ended_ for the manager's next call to join. A thread that ignores a stop
 * past kTaskThreadStopMs is abandoned, and its item is retired rather than freed while that thread
 * may still write to it.
 */
#include "execution/manager/TaskManager.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/store/TaskListFile.h"
#include "core/text/TextHelpers.h"
#include "execution/link/ServiceLink.h"
#include "execution/schedule/NextRunCalculation.h"
#include "platform/NoDestructor.h"
#include "platform/Wait.h"

namespace {

tw::NoDestructor<CTaskManager> s_taskManager;

bool IsAutomatic(const TTask& task) { return task.UseScheduler != 0; }

// Startable means scheduled, Enable exactly 1 and not deleted.
bool IsStartable(const TTask& task) { return IsAutomatic(task) && task.Enable == 1 && task.Deleted == 0; }

// item.Thread is stored untyped; this cast relies on it holding a WorkerThread.
std::shared_ptr<tw::WorkerThread> ThreadBlockOf(const CTaskListItem& item) {
    return std::static_pointer_cast<tw::WorkerThread>(item.Thread);
}

}  // namespace

CTaskManager& g_TaskManager = s_taskManager.get();

// The first pass goes through Operations, which skips deleted and disabled tasks; the second stops
// every remaining thread directly. Only then are all ended blocks joined and the items of
// still-running abandoned threads kept.
CTaskManager::~CTaskManager() {
    StopAllTasks();
    for (const int id : TaskIds()) {
        if (CTaskListItem* item = GetTaskListItem(id)) StopTaskThread(*item);
    }
    Stop(1);
    JoinEndedThreads(true);
    KeepItemsOfAbandonedThreads();
}

void CTaskManager::KeepItemsOfAbandonedThreads() {
    std::vector<std::shared_ptr<tw::WorkerThread>> running;
    {
        const std::lock_guard guard(endedLock_);
        for (const auto& abandoned : abandoned_) running.push_back(abandoned.worker);
    }
    // One deadline is shared by all abandoned threads, so together they wait at most
    // kAbandonedEndWaitMs rather than that much each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAbandonedEndWaitMs);
    for (const auto& worker : running) {
        // Rounding up turns a remainder below one millisecond into a 1 ms wait instead of skipping
        // it.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() > 0) tw::WaitForOne(*worker->EndSignal(), static_cast<unsigned>(left.count()));
    }
    JoinEndedThreads(false);
    // A thread still running writes to its item whenever it goes on: the item stays for good.
    static tw::NoDestructor<std::list<CTaskListItem>> kept;
    const auto table = tw::LockTaskTable();
    // retired_ is changed under the table lock here, as it is in JoinEndedThreads. The kept list
    // is never destroyed, so those items outlive the manager.
    kept.get().splice(kept.get().end(), retired_);
}

CTaskListItem* CTaskManager::AddTask(CTaskListItem& item, TTask& task) {
    // Clears any fields left from earlier use before the task, now holding its claimed id, is
    // copied in.
    item = CTaskListItem();
    tw::ClaimTaskId(task);
    item.Task = task;
    UpdateNextRunTime(item);
    CTaskListItem* added = AddTaskListItem(item);
    // The operations hear of the task only once the table has accepted it.
    if (added) Operations().Added(task);
    return added;
}

void CTaskManager::ModifyTask(CTaskListItem& item, TTask& task) {
    {
        const auto table = tw::LockTaskTable();
        // A copy taken before a run (an editor's, a task sent again) carries older run facts.
        TakeNewerRunFacts(task, item.Task.LastRunTime, item.Task.LastRunFailed, item.Task.LastRunStopped);
        item.Task = task;
    }
    // Runs after the lock block ends; UpdateNextRunTime takes the table lock itself.
    UpdateNextRunTime(item);
    Operations().Modified(task);
}

std::int64_t CTaskManager::UpdateNextRunTime(CTaskListItem& item) {
    const auto table = tw::LockTaskTable();
    TSchedulerData& schedule = item.Task.SchedulerData;
    std::int64_t next = 0;
    if (IsAutomatic(item.Task) && schedule.SchedulerType != 1 && computesNextRunTime_ != 0) {
        next = CScheduleCalculator::NextRunTime(CurrentLocalTime64(), schedule);
        // A schedule that yields no further time becomes kNoFurtherRun, so 0 keeps meaning that no
        // time was computed at all.
        if (next == 0) next = kNoFurtherRun;
    } else {
        // A minutely task takes its grid anew when its thread starts.
        schedule.MinutelyHMS = 0;
    }
    item.NextRunTime = next;
    return next;
}

CTaskListItem* CTaskManager::CopyTask(CTaskListItem& newItem, int sourceId) {
    TTask copy;
    if (!tw::CopyTaskRecord(sourceId, copy)) return nullptr;
    const std::wstring base = L"Copy of " + copy.Name;
    copy.Name = base;
    // With "Copy of A" and "Copy of A(1)" taken, the loop settles on "Copy of A(2)"; each suffix
    // is added to the unchanged base.
    for (int n = 1; FindTaskIdByName(copy.Name) >= 0; ++n) copy.Name = base + L"(" + std::to_wstring(n) + L")";
    // The copy keeps neither the source's id nor its run history.
    copy.ID = -1;
    copy.LastRunTime = 0;
    copy.LastRunFailed = 0;
    copy.LastRunStopped = 0;
    return AddTask(newItem, copy);
}

// Exact, case-sensitive match; the first matching task wins; -1 when none matches.
int CTaskManager::FindTaskIdByName(const std::wstring& name) const {
    const auto table = tw::LockTaskTable();
    for (const auto& item : g_TaskList) {
        if (item.Task.Name == name) return item.Task.ID;
    }
    return -1;
}

bool CTaskManager::HasAutomaticTask() const {
    const auto table = tw::LockTaskTable();
    for (const auto& item : g_TaskList) {
        if (IsStartable(item.Task)) return true;
    }
    return false;
}

// Callers loop over this snapshot without holding the lock, so they may call operations that take
// it, and they look each id up again.
std::vector<int> CTaskManager::TaskIds() const {
    const auto table = tw::LockTaskTable();
    std::vector<int> ids;
    ids.reserve(g_TaskList.size());
    for (const auto& item : g_TaskList) ids.push_back(item.Task.ID);
    return ids;
}

void CTaskManager::StartAutomaticTasks() {
    for (const int id : TaskIds()) {
        CTaskListItem* item = GetTaskListItem(id);
        // The task may have been removed since the snapshot was taken.
        if (!item) continue;
        bool startable = false;
        {
            const auto table = tw::LockTaskTable();
            startable = IsStartable(item->Task);
        }
        // Called outside the lock, so the state may change in between; StartTaskThread checks the
        // task again under the lock.
        if (startable) StartTask(*item, 0);
    }
}

void CTaskManager::StopAllTasks() {
    for (const int id : TaskIds()) {
        if (CTaskListItem* item = GetTaskListItem(id)) StopTask(*item);
    }
}

tw::TaskOperations& CTaskManager::Operations() {
    if (runsTasksLocally_) return local_;
    return service_;
}

int CTaskManager::StartTask(CTaskListItem& item, int runOnce) { return Operations().Start(item, runOnce); }

int CTaskManager::StartTaskThread(CTaskListItem& item, int runOnce, bool runNow) {
    // While the service owns the tasks, no thread is ever started here.
    if (!runsTasksLocally_) return 0;
    JoinEndedThreads(false);
    // The table lock is held until the thread is recorded in the item, so that a thread that
    // ends at once finds itself there when it clears the item's thread fields.
    const auto table = tw::LockTaskTable();
    const TTask& task = item.Task;
    // A task without a schedule starts only when a single run is asked for.
    if (task.Deleted != 0 || task.Enable != 1 || (!IsAutomatic(task) && runOnce == 0)) return 0;
    // A second thread is refused while the first still runs; an ended one is replaced.
    if (const auto running = ThreadBlockOf(item); running && !running->HasEnded()) return 0;

    auto param = std::make_shared<TTaskThreadParam>();
    param->Owner = this;
    param->Manager = this;
    param->Item = &item;
    param->RunOnce = runOnce;
    auto worker = std::make_shared<tw::WorkerThread>();
    // A run asked for at once must be in place before the thread looks at the state.
    const int stateBefore = item.State;
    if (runNow) item.State = 2;
    if (!worker->Start([param]() { return tw::RunTaskThread(param); })) {
        // On failure the state goes back, so a refused run-now does not stay pending.
        item.State = stateBefore;
        return 0;
    }
    item.ThreadParam = param;
    item.Thread = worker;
    item.ThreadId = worker->ThreadId();
    item.StepCount = 100;
    return 1;
}

int CTaskManager::StopTask(CTaskListItem& item) { return Operations().Stop(item); }

// Returns false only when the item has no thread. The stop is posted as a message, then the
// stoppers are triggered, then the end is awaited.
bool CTaskManager::StopTaskThread(CTaskListItem& item) {
    std::shared_ptr<tw::WorkerThread> worker;
    std::shared_ptr<TTaskThreadParam> param;
    {
        const auto table = tw::LockTaskTable();
        worker = ThreadBlockOf(item);
        param = item.ThreadParam;
    }
    if (!worker) return false;
    worker->Post(WM_STOP_THREAD);
    // A thread blocked in a server call would see the request only when the call ends.
    if (param) param->Stoppers.StopAll();
    // A result of 0 means the thread ended in time. The wait pumps messages, so a task thread
    // waiting on this thread, as OnTaskRunStarted does, can still finish.
    if (WaitForHandlePumping(worker->EndSignal(), kTaskThreadStopMs) == 0) {
        worker->Join(0);
    } else {
        worker->Abandon();
        const std::lock_guard guard(endedLock_);
        abandoned_.push_back({worker, &item});
    }
    {
        const auto table = tw::LockTaskTable();
        // The fields are cleared only if they still name this worker; a thread started meanwhile
        // keeps its own. LeftItem tells the old thread's ReleaseThreadOf that the item is no
        // longer its own.
        if (item.Thread == worker) {
            if (item.ThreadParam) item.ThreadParam->LeftItem = true;
            item.Thread.reset();
            item.ThreadParam.reset();
            item.ThreadId = 0;
        }
    }
    JoinEndedThreads(false);
    return true;
}

// True only while an abandoned thread recorded for this very item is still running.
bool CTaskManager::HasAbandonedThread(const CTaskListItem& item) {
    const std::lock_guard guard(endedLock_);
    for (const auto& abandoned : abandoned_) {
        if (abandoned.item == &item && !abandoned.worker->HasEnded()) return true;
    }
    return false;
}

// Called by the ending thread itself. It returns early when a stopper already took the item's
// fields, or when the item now holds another thread's parameters.
void CTaskManager::ReleaseThreadOf(TTaskThreadParam& param) {
    std::shared_ptr<tw::WorkerThread> worker;
    {
        const auto table = tw::LockTaskTable();
        if (param.LeftItem) return;
        CTaskListItem& item = *param.Item;
        if (item.ThreadParam.get() != &param) return;
        item.ThreadParam->LeftItem = true;
        worker = ThreadBlockOf(item);
        item.Thread.reset();
        item.ThreadParam.reset();
        item.ThreadId = 0;
    }
    // The thread cannot join itself: the block waits for the next operation of the manager.
    if (worker) {
        const std::lock_guard guard(endedLock_);
        ended_.push_back(std::move(worker));
    }
}

void CTaskManager::JoinEndedThreads(bool all) {
    std::vector<std::shared_ptr<tw::WorkerThread>> joinable;
    {
        const std::lock_guard guard(endedLock_);
        // The predicate keeps blocks in front that must not be joined yet. For example, with
        // ended_ = [A running, B ended] and all false, B moves behind the split and is joined;
        // with all true every block is joined.
        const auto ready = std::stable_partition(ended_.begin(), ended_.end(),
                                                 [all](const auto& worker) { return !all && !worker->HasEnded(); });
        joinable.assign(std::make_move_iterator(ready), std::make_move_iterator(ended_.end()));
        ended_.erase(ready, ended_.end());
    }
    for (const auto& worker : joinable) {
        // A block that does not join within kTaskThreadStopMs is abandoned.
        if (worker->Join(kTaskThreadStopMs) != 0) worker->Abandon();
    }
    // Items kept aside for abandoned threads go once those threads have ended.
    std::vector<const CTaskListItem*> stillUsed;
    {
        const std::lock_guard guard(endedLock_);
        // Records of abandoned threads go once those threads have ended. Retired items that no
        // remaining record names are then freed under the table lock.
        std::erase_if(abandoned_, [](const AbandonedThread& abandoned) { return abandoned.worker->HasEnded(); });
        for (const auto& abandoned : abandoned_) stillUsed.push_back(abandoned.item);
    }
    const auto table = tw::LockTaskTable();
    std::erase_if(retired_, [&stillUsed](const CTaskListItem& item) {
        return std::find(stillUsed.begin(), stillUsed.end(), &item) == stillUsed.end();
    });
}

int CTaskManager::RunTaskNow(CTaskListItem& item) { return Operations().RunNow(item); }

// A missing id still returns 1. The operation (a local stop or a message to the service) runs
// before the flag is set.
int CTaskManager::DeleteTask(int id) {
    CTaskListItem* item = GetTaskListItem(id);
    if (!item) return 1;
    Operations().Delete(*item);
    const auto table = tw::LockTaskTable();
    item->Task.Deleted = 1;
    return 1;
}

// The service hears of the restore before the flag is cleared; a missing id still returns 1.
int CTaskManager::RestoreTask(int id) {
    Operations().Restore(id);
    const auto table = tw::LockTaskTable();
    if (CTaskListItem* item = GetTaskListItem(id)) item->Task.Deleted = 0;
    return 1;
}

void CTaskManager::RemoveItem(CTaskListItem& item) {
    // A thread that ignored its stop (StopTask leaves disabled and deleted tasks alone) must
    // not find its item freed.
    StopTaskThread(item);
    // Checked after the stop attempt: an item still used by a running abandoned thread is unlinked
    // but kept in retired_, so its memory stays valid.
    const bool stillUsed = HasAbandonedThread(item);
    const auto table = tw::LockTaskTable();
    if (stillUsed) {
        for (auto it = g_TaskList.begin(); it != g_TaskList.end(); ++it) {
            if (&*it != &item) continue;
            // The index entry is removed by hand because splice moves the node without going
            // through RemoveTaskListNode.
            g_TaskIndex.erase(item.Task.ID);
            retired_.splice(retired_.end(), g_TaskList, it);
            return;
        }
    }
    RemoveTaskListNode(&item);
}

int CTaskManager::PurgeTask(int id) {
    CTaskListItem* item = GetTaskListItem(id);
    if (!item) return 1;
    Operations().Purge(*item);
    RemoveItem(*item);
    return 1;
}

int CTaskManager::ClearAllTasks() {
    // Runs once for all tasks; then each item is removed through RemoveItem, which also deals with
    // threads that ignore their stop.
    Operations().ClearAll();
    for (const int id : TaskIds()) {
        if (CTaskListItem* item = GetTaskListItem(id)) RemoveItem(*item);
    }
    return 1;
}

int WaitForHandlePumping(tw::Waitable* handle, unsigned milliseconds) {
    // A null handle yields kWaitFailed, which is non-zero, so StopTaskThread treats the thread as
    // not ended and abandons it.
    if (!handle) return tw::kWaitFailed;
    return tw::WaitPumping(*handle, milliseconds);
}
