// What the task manager and its threads report to, in place of the task list's window: the
// main window implements it on its user-interface thread, the headless host (tests, the
// service program) does the same work on the calling thread.
#pragma once

class CTaskHost {
public:
    CTaskHost() = default;
    virtual ~CTaskHost() = default;
    CTaskHost(const CTaskHost&) = delete;
    CTaskHost& operator=(const CTaskHost&) = delete;

    // A task thread is about to write the first entry of a run; the host opens the new
    // run-log file of the log set before it returns, so no entry lands in the previous file.
    // Called on the task thread, which waits for the return.
    virtual void OnTaskRunStarted(int taskId, int logSetId) = 0;
    // States, progress or next run times of items changed. Called on the status notifier.
    virtual void OnTaskListRefresh() = 0;
    // Entries wait in g_LogEventQueue; the host is its one consumer and must drain it.
    // Called on the status notifier.
    virtual void OnTaskLogEvents() = 0;
};
