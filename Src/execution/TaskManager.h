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
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/TaskRecord.h"
#include "execution/TaskHost.h"
#include "execution/TaskThread.h"
#include "platform/LockFile.h"
#include "platform/Messages.h"
#include "platform/WorkerThread.h"

class CTaskManager {
public:
    // Time-outs of a stop: a task thread, and the manager's own threads.
    static constexpr unsigned kTaskThreadStopMs = 2500;
    static constexpr unsigned kManagerThreadStopMs = 3000;
    // How long a task thread waits after a run for the log writer and the host to take the
    // run's entries.
    static constexpr unsigned kRunEntriesWaitMs = 15000;
    // A run can start no earlier than this after the previous start, and a due time counts
    // for this long, so one due time never runs twice.
    static constexpr std::int64_t kRunGuardSeconds = 46;
    static constexpr std::int64_t kDueWindowSeconds = 45;
    static constexpr std::int64_t kNoFurtherRun = 999999999;

    CTaskManager() = default;
    // Stops every task thread and the manager's threads.
    ~CTaskManager();
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;

    // 1 when the manager runs the tasks locally and its threads exist, else 0. The host must
    // outlive Stop.
    int Start(CTaskHost* host, int withLink);
    // Takes the role of the process that runs the tasks (ServiceLink.cpp). 0 when the role
    // cannot be had at all, else 1; serviceOwns tells whether another process holds it.
    int AcquireRole(int& serviceOwns);
    void ReleaseRole();
    // Stops the notifier and the log writer (the writer first writes what is queued) and
    // removes the semaphores. Returns 1.
    int Stop(int full);

    // --- Service link (ServiceLink.cpp) ---
    // 1 connected, 0 not; every wait is bounded.
    int ConnectToService();
    int DisconnectFromService();
    // Takes the tasks back after the service stopped; nothing when already local. 1 or 0.
    int ResumeLocalMode();
    void SendOptionsChanged(int workForUser);
    void SendTaskLogReset(int taskId);
    // The service program's manager: it runs the tasks itself and, having held the role,
    // signals "servicestop" when it gives the role up. Set before Start.
    void SetIsService(int isService) { isService_ = isService; }
    // The service program never writes the task-list file: this program owns it.
    int IsService() const { return isService_; }
    static int ServiceLinkThread(CTaskManager* manager);
    // --- end of service link ---

    // Gives the task its id (the caller's record receives it), initialises `item` from it and
    // adds it to the task table. The item in the table, or nullptr when it could not be added.
    CTaskListItem* AddTask(CTaskListItem& item, TTask& task);
    void ModifyTask(CTaskListItem& item, TTask& task);
    std::int64_t UpdateNextRunTime(CTaskListItem& item);
    // A copy of task `sourceId` named "Copy of ..." with a new id; nullptr when there is no
    // such task. The caller creates its log folder.
    CTaskListItem* CopyTask(CTaskListItem& newItem, int sourceId);
    int FindTaskIdByName(const std::wstring& name) const;
    bool HasAutomaticTask() const;
    void StartAutomaticTasks();
    void StopAllTasks();
    // 1 when a thread was started.
    int StartTask(CTaskListItem& item, int runOnce);
    // 1 when a thread was stopped.
    int StopTask(CTaskListItem& item);
    // 1 when the run was requested.
    int RunTaskNow(CTaskListItem& item);
    int DeleteTask(int id);
    int RestoreTask(int id);
    int PurgeTask(int id);
    int ClearAllTasks();

    CTaskHost* Host() const { return host_.load(); }
    int RunsTasksLocally() const { return runsTasksLocally_.load(); }

    // The thread bodies.
    static int TaskThread(const std::shared_ptr<TTaskThreadParam>& param);
    static int StatusNotifierThread(CTaskManager* manager);
    static int LogWriterThread(CTaskManager* manager);

private:
    static int TaskThreadLoop(const std::shared_ptr<TTaskThreadParam>& param);
    int StartTaskThread(CTaskListItem& item, int runOnce, bool runNow);
    // Stops the item's thread whatever the task's flags say; true when it had one.
    bool StopTaskThread(CTaskListItem& item);
    // Called by a task thread that ends: when the item still names it, the thread leaves the
    // item (its block waits to be joined) and the item's thread fields are cleared.
    void ReleaseThreadOf(TTaskThreadParam& param);
    // Joins the threads that ended by themselves.
    void JoinEndedThreads(bool all);
    bool HasAbandonedThread(const CTaskListItem& item);
    // Removes the item from the table; an item whose thread had to be abandoned is kept
    // aside instead, since that thread may still write to it.
    void RemoveItem(CTaskListItem& item);
    std::vector<int> TaskIds() const;

    std::atomic<CTaskHost*> host_{nullptr};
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

    // --- Service link (ServiceLink.cpp) ---
    // Connects when the service owns the tasks and starts the link thread; true when it runs.
    bool StartServiceLink(int serviceOwns);
    void StopServiceLink();
    void OnServiceStarted();
    void OnServiceLost();
    void ReadServiceMessages();
    std::atomic<int> isService_{0};
    tw::LockFile role_;
    tw::WorkerThread serviceLink_;
    // --- end of service link ---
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
