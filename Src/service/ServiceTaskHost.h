// The host of the service program's task manager: it does the work of the task list (a new
// run-log file at each run start, draining the log queue) and mirrors states, log entries and
// log and history changes to the connected program.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "execution/link/TaskHost.h"
#include "service/LinkServer.h"

class CServiceTaskHost : public CTaskHost {
public:
    explicit CServiceTaskHost(CServiceLinkServer& link) : link_(link) {}

    void OnTaskRunStarted(int taskId, int logSetId) override;
    void OnTaskListRefresh() override;
    // Drains the queue whether a program is connected or not: nothing piles up.
    void OnTaskLogEvents() override;

    // A program connected: it gets every task's state and every known history path.
    void OnClientConnected();

private:
    CServiceLinkServer& link_;
    std::mutex historyLock_;
    std::map<int, std::wstring> sentHistory_;  // the history path each task was last sent
};
