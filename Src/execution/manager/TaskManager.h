// The execution of tasks in this process: task ids, the task table's changes, one worker
// thread per started task, and the status notifier and log writer that carry the threads'
// signals and log entries to the host and to the files.
//
// Locking: the public operations run on one thread (the user interface, or a test). Task
// threads read and write their item's Task only under the task-table lock, and no store
// operation is called while that lock is held. A task thread is never waited for while the
// lock is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/program/ProgramGlobals.h"
#include "core/records/TaskRecord.h"
#include "execution/link/ServiceLink.h"
#include "execution/link/ServiceTaskProxy.h"
#include "execution/link/TaskHost.h"
#include "execution/manager/LocalTaskRunner.h"
#include "execution/manager/TaskControl.h"
#include "execution/manager/TaskThread.h"
#include "execution/schedule/TaskTimes.h"
#include "platform/CallGate.h"
#include "platform/Messages.h"
#include "platform/WorkerThread.h"

class CTaskManager final : public CTaskControl, private tw::TaskThreadOwner, private tw::ServiceLinkOwner {
public:
    static constexpr unsigned kTaskThreadStopMs = tw::kTaskThreadStopMs;
    static constexpr unsigned kManagerThreadStopMs = tw::kManagerThreadStopMs;
    static constexpr unsigned kRunEntriesWaitMs = tw::kRunEntriesWaitMs;
    static constexpr std::int64_t kRunGuardSeconds = tw::kRunGuardSeconds;
    static constexpr std::int64_t kDueWindowSeconds = tw::kDueWindowSeconds;
    static constexpr std::int64_t kNoFurtherRun = tw::kNoFurtherRun;

    // How long a manager that goes waits for the threads it had to abandon: they still use
    // its items.
    static constexpr unsigned kAbandonedEndWaitMs = 10000;

    CTaskManager() = default;
    // Stops every task thread and the manager's threads. (g_TaskManager is never destroyed.)
    ~CTaskManager();

    // 1 when the manager runs the tasks locally and its threads exist, else 0. The host must
    // outlive Stop(1).
    int Start(CTaskHost* host, int withLink) override;
    // Stops the notifier and the log writer (the writer first writes what is queued) and
    // removes the semaphores; with `full` the service link too, and the host is let go: once
    // Stop(1) returned no thread calls it any more, an abandoned one included. Returns 1.
    int Stop(int full) override;
    // Takes the role of the process that runs the tasks. 0 when the role cannot be had at
    // all, else 1; serviceOwns tells whether another process holds it.
    int AcquireRole(int& serviceOwns);
    void ReleaseRole();

    // --- Service link ---
    // 1 connected, 0 not; every wait is bounded.
    int ConnectToService() { return link_.Connect(); }
    int DisconnectFromService() { return link_.Disconnect(); }
    // Takes the tasks back after the service stopped; nothing when already local. 1 or 0.
    int ResumeLocalMode() override;
    void SendOptionsChanged(int workForUser) override;
    void SendTaskLogReset(int taskId) override;
    // The service program's manager: it runs the tasks itself and, having held the role,
    // signals "servicestop" when it gives the role up. Set before Start.
    void SetIsService(int isService) {
        link_.SetIsService(isService);
        tw::SetServiceProgram(isService != 0);
    }
    // The service program never writes the task-list file: this program owns it.
    int IsService() const { return link_.IsService(); }
    // --- end of service link ---

    CTaskListItem* AddTask(CTaskListItem& item, TTask& task) override;
    void ModifyTask(CTaskListItem& item, TTask& task) override;
    std::int64_t UpdateNextRunTime(CTaskListItem& item);
    CTaskListItem* CopyTask(CTaskListItem& newItem, int sourceId) override;
    int FindTaskIdByName(const std::wstring& name) const override;
    bool HasAutomaticTask() const override;
    void StartAutomaticTasks() override;
    void StopAllTasks() override;
    int StartTask(CTaskListItem& item, int runOnce) override;
    int StopTask(CTaskListItem& item) override;
    int RunTaskNow(CTaskListItem& item) override;
    int DeleteTask(int id) override;
    int RestoreTask(int id) override;
    int PurgeTask(int id) override;
    int ClearAllTasks() override;

    // Runs `call` with the host while one is set; Stop(1) waits for the calls under way.
    void CallHost(const std::function<void(CTaskHost&)>& call) override;
    int RunsTasksLocally() const override { return runsTasksLocally_.load(); }
    // Whether Start gave the manager a window (or another host) that a full Stop has not let go.
    bool HasHost() const { return host_.Target() != nullptr; }

    // The bodies of the manager's own threads.
    static int StatusNotifierThread(CTaskManager* manager);
    static int LogWriterThread(CTaskManager* manager);

private:
    friend class tw::LocalTaskRunner;

    // Where the operations take effect now: here, or in the service program that owns the tasks.
    tw::TaskOperations& Operations();
    int StartTaskThread(CTaskListItem& item, int runOnce, bool runNow);
    // Stops the item's thread whatever the task's flags say; true when it had one.
    bool StopTaskThread(CTaskListItem& item);
    // The thread leaves the item (its block waits to be joined).
    void ReleaseThreadOf(TTaskThreadParam& param) override;
    void HandTasksToService() override;
    // Joins the threads that ended by themselves.
    void JoinEndedThreads(bool all);
    bool HasAbandonedThread(const CTaskListItem& item);
    // Removes the item from the table; an item whose thread had to be abandoned is kept
    // aside instead, since that thread may still write to it.
    void RemoveItem(CTaskListItem& item);
    // At the manager's end: waits a while for abandoned threads, then keeps the items of those
    // still running for the rest of the process.
    void KeepItemsOfAbandonedThreads();
    std::vector<int> TaskIds() const;

    tw::CallGate<CTaskHost> host_;
    std::atomic<int> runsTasksLocally_{0};
    const int computesNextRunTime_ = 1;
    tw::WorkerThread notifier_;
    tw::WorkerThread logWriter_;

    struct AbandonedThread {
        std::shared_ptr<tw::WorkerThread> worker;
        const CTaskListItem* item = nullptr;
    };
    std::mutex endedLock_;
    std::vector<std::shared_ptr<tw::WorkerThread>> ended_;
    std::vector<AbandonedThread> abandoned_;
    std::list<CTaskListItem> retired_;  // under the task-table lock

    tw::ServiceLinkClient link_{*this};
    tw::LocalTaskRunner local_{*this};
    tw::ServiceTaskProxy service_;
};

// Never destroyed: an abandoned thread may still use it at exit.
extern CTaskManager& g_TaskManager;

// Creates the task's log folder afresh with an empty run-log index and a new log set, and
// points the item and its task at them. 0, or the folder's failure code (-1 when there is no
// such task or the index cannot be written).
int CreateTaskLogFolder(int taskId);

// Waits for `handle` while serving the calls other threads send to this one; each arrival of
// input restarts the time-out. 0, 258 on time-out, -1 when there is nothing to wait for.
int WaitForHandlePumping(tw::Waitable* handle, unsigned milliseconds);

namespace tw {

// Waits until the log writer has put every entry posted so far into the run logs, at most
// `limitMs` and not past a message to this thread (a stop). False when they are not all
// written, or no writer runs.
bool WaitForLogWrites(unsigned limitMs);

}  // namespace tw
