// The task manager's side of the service link: who owns the tasks, the thread that follows
// the service starting and stopping, and the mirroring of what the service reports.
#include "execution/ServiceLink.h"

#include <chrono>

#include "core/LogQueue.h"
#include "core/TaskTable.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/ServiceLinkMessages.h"
#include "execution/TaskManager.h"
#include "platform/LockFile.h"
#include "platform/Wait.h"
#include "stores/BackupHistory.h"
#include "stores/RunLogs.h"
#include "stores/TaskFolderNames.h"

tw::NamedSignal g_ServiceStartSemaphore;
tw::NamedSignal g_ServiceStopSemaphore;
tw::NamedSignal g_ServiceInSemaphore;
tw::NamedSignal g_ServiceOutSemaphore;
tw::UniqueFd g_PipeIn;
tw::UniqueFd g_PipeOut;
std::mutex g_PipeWriteLock;

namespace {

constexpr unsigned kLinkPassPauseMs = 400;
constexpr int kConnectRetryStepMs = 100;
// A lost connection is tried again this often while the service owns the tasks.
constexpr auto kReconnectInterval = std::chrono::seconds(5);

// Wakes the link thread out of its waits when it is told to stop: releasing the shared
// signals for that would leave the unused one set for the next start of the program.
tw::WakeEvent s_linkWake;

bool IsConnected() {
    const std::lock_guard guard(g_PipeWriteLock);
    return g_PipeIn.valid() && g_PipeOut.valid();
}

// Connects to PIPEOUT; when nobody answers, asks the service once to make its sockets ready
// and tries again until kServiceWaitMs passed.
tw::UniqueFd ConnectPipeOut() {
    const auto file = tw::LinkPath(tw::kRolePipeOut);
    tw::UniqueFd out = tw::ConnectLink(file);
    if (out) return out;
    {
        const std::lock_guard guard(g_PipeWriteLock);
        g_ServiceInSemaphore.Release();
    }
    for (int waited = 0; !out && waited < tw::kServiceWaitMs; waited += kConnectRetryStepMs) {
        if (tw::WaitReadable({s_linkWake.Fd()}, kConnectRetryStepMs) == 0) break;
        out = tw::ConnectLink(file);
    }
    return out;
}

void ApplyStatuses(const std::vector<TServiceTaskStatus>& statuses) {
    const auto table = tw::LockTaskTable();
    for (const auto& status : statuses) {
        CTaskListItem* item = GetTaskListItem(status.TaskID);
        if (!item) continue;
        item->State = status.State;
        item->Progress = status.Progress;
        item->StepCount = status.StepCount;
        item->NextRunTime = status.NextRunTime;
        item->Task.LastRunTime = status.LastRunTime;
    }
}

void ApplyLogEntries(std::vector<TLogEntry>& entries) {
    for (auto& entry : entries) {
        {
            const auto table = tw::LockTaskTable();
            const CTaskListItem* item = GetTaskListItem(entry.CurrentTaskID);
            if (!item) continue;
            entry.LogID = item->LogSetId;
        }
        tw::WithTaskLogSet(entry.LogID, [&entry](TTaskLogSet& set) { set.Entries.push_back(entry); });
        g_LogEventQueue.Push(entry);
    }
}

void ApplyHistoryPath(int taskId, const std::wstring& path) {
    if (!tw::IsOwnHistoryPath(taskId, path)) return;
    const auto table = tw::LockTaskTable();
    if (CTaskListItem* item = GetTaskListItem(taskId)) item->Task.HistoryFilePath = path;
}

}  // namespace

namespace tw {

void SendServiceCommand(const std::string& bytes) {
    if (bytes.size() < 4) return;
    const std::lock_guard guard(g_PipeWriteLock);
    if (!g_PipeIn || !g_ServiceInSemaphore.IsOpen()) return;
    g_ServiceInSemaphore.Release();
    if (!WriteAll(g_PipeIn.get(), bytes.substr(0, 4))) {
        g_ServiceInSemaphore.TryTake();
        return;
    }
    WriteAll(g_PipeIn.get(), bytes.substr(4));
}

int TaskIdOf(const CTaskListItem& item) {
    const auto table = LockTaskTable();
    return item.Task.ID;
}

bool IsOwnHistoryPath(int taskId, const std::wstring& path) {
    return path.empty() || path == TaskFolderNameForId(taskId) + L"\\" + kHistoryFileName;
}

}  // namespace tw

int CTaskManager::AcquireRole(int& serviceOwns) {
    serviceOwns = 0;
    runsTasksLocally_ = 0;
    if (role_.IsLocked()) {
        runsTasksLocally_ = 1;
        return 1;
    }
    if (!isService_) {
        if (!g_ServiceStartSemaphore.IsOpen()) g_ServiceStartSemaphore.Create(tw::LinkPath(tw::kRoleServiceStart));
        if (!g_ServiceStopSemaphore.IsOpen()) g_ServiceStopSemaphore.Create(tw::LinkPath(tw::kRoleServiceStop));
    }
    const auto file = tw::LinkPath(tw::kRoleTaskManager);
    if (file.empty()) return 0;
    if (role_.TryLock(file)) {
        runsTasksLocally_ = 1;
        return 1;
    }
    if (!tw::LockFile::IsHeldByAnyone(file)) return 0;
    // Another process holds the role: for this program the service, for the service this
    // program.
    serviceOwns = 1;
    return 1;
}

void CTaskManager::ReleaseRole() {
    if (!role_.IsLocked()) return;
    role_.Unlock();
    // The role is free before the program is told, so that it can take it at once.
    if (isService_) tw::ReleaseNamedSignal(tw::LinkPath(tw::kRoleServiceStop));
}

int CTaskManager::ConnectToService() {
    if (IsConnected()) return 1;
    {
        const std::lock_guard guard(g_PipeWriteLock);
        if (!g_ServiceInSemaphore.IsOpen() && !g_ServiceInSemaphore.Open(tw::LinkPath(tw::kRoleServiceIn))) return 0;
    }
    if (!g_ServiceOutSemaphore.IsOpen() && !g_ServiceOutSemaphore.Open(tw::LinkPath(tw::kRoleServiceOut))) return 0;
    tw::UniqueFd out = ConnectPipeOut();
    if (!out) return 0;
    tw::UniqueFd in = tw::ConnectLink(tw::LinkPath(tw::kRolePipeIn));
    if (!in) return 0;
    // The service signals once when it has taken both connections.
    if (tw::WaitReadable({g_ServiceOutSemaphore.Fd(), s_linkWake.Fd()}, tw::kServiceWaitMs) != 0 ||
        !g_ServiceOutSemaphore.TryTake())
        return 0;
    g_PipeOut = std::move(out);
    const std::lock_guard guard(g_PipeWriteLock);
    g_PipeIn = std::move(in);
    return 1;
}

int CTaskManager::DisconnectFromService() {
    {
        const std::lock_guard guard(g_PipeWriteLock);
        if (g_PipeIn) {
            g_ServiceInSemaphore.Release();
            tw::WriteAll(g_PipeIn.get(), tw::EncodeDisconnect());
            g_PipeIn.Reset();
        }
        g_ServiceInSemaphore.Close();
    }
    g_PipeOut.Reset();
    g_ServiceOutSemaphore.Close();
    return 1;
}

void CTaskManager::SendOptionsChanged(int workForUser) {
    if (!runsTasksLocally_) tw::SendServiceCommand(tw::EncodeOptionsChanged(workForUser));
}

void CTaskManager::SendTaskLogReset(int taskId) {
    if (!runsTasksLocally_) tw::SendServiceCommand(tw::EncodeTaskIdCommand(PIPE_CMD_TASK_LOG_RESET, taskId));
}

bool CTaskManager::StartServiceLink(int serviceOwns) {
    if (s_linkWake.Fd() < 0) s_linkWake.Create();
    s_linkWake.Reset();
    if (serviceOwns) ConnectToService();
    if (!serviceLink_.IsStarted() || serviceLink_.HasEnded()) {
        if (serviceLink_.IsStarted()) serviceLink_.Join(0);
        serviceLink_.Start([this] { return ServiceLinkThread(this); });
    }
    return serviceLink_.IsStarted() && !serviceLink_.HasEnded();
}

void CTaskManager::StopServiceLink() {
    if (serviceLink_.IsStarted()) {
        serviceLink_.Post(WM_STOP_THREAD);
        s_linkWake.Set();
        if (WaitForHandlePumping(serviceLink_.EndSignal(), kManagerThreadStopMs) == 0)
            serviceLink_.Join(0);
        else
            serviceLink_.Abandon();
    }
    DisconnectFromService();
    g_ServiceStartSemaphore.Close();
    g_ServiceStopSemaphore.Close();
}

void CTaskManager::OnServiceStarted() {
    if (!runsTasksLocally_) {
        ConnectToService();
        return;
    }
    ConnectToService();
    StopAllTasks();
    Stop(0);
    runsTasksLocally_ = 0;
    if (CTaskHost* host = Host()) host->OnTaskListRefresh();
}

int CTaskManager::ResumeLocalMode() {
    // A second signal, or one left over, must not start a second set of threads.
    if (runsTasksLocally_) return 1;
    // Items mirrored as running would start a run of their own at once.
    {
        const auto table = tw::LockTaskTable();
        for (auto& item : g_TaskList) {
            item.State = 1;
            item.Progress = 0;
        }
    }
    if (Start(Host(), 0) == 0) {
        // Someone holds the role again: the service is still the owner.
        if (!runsTasksLocally_) return 0;
    }
    StartAutomaticTasks();
    DisconnectFromService();
    if (CTaskHost* host = Host()) host->OnTaskListRefresh();
    return 1;
}

void CTaskManager::OnServiceLost() {
    DisconnectFromService();
    // A service that ended without its stop signal has left the role free.
    const auto file = tw::LinkPath(tw::kRoleTaskManager);
    if (!file.empty() && !tw::LockFile::IsHeldByAnyone(file)) ResumeLocalMode();
}

void CTaskManager::ReadServiceMessages() {
    while (g_PipeOut && g_ServiceOutSemaphore.TryTake()) {
        tw::SocketByteSource source(g_PipeOut.get(), s_linkWake.Fd(), tw::kServiceWaitMs);
        tw::ServiceMessage message;
        const tw::LinkRead read = tw::ReadServiceMessage(source, message);
        if (read == tw::LinkRead::Broken) {
            // A read cut short by a stop is no loss of the service.
            if (tw::WaitReadable({s_linkWake.Fd()}, 0) != 0) OnServiceLost();
            return;
        }
        if (read == tw::LinkRead::UnknownCode) continue;
        CTaskHost* host = Host();
        switch (message.Code) {
        case PIPE_MSG_TASK_STATUS:
            ApplyStatuses(message.Statuses);
            if (host) host->OnTaskListRefresh();
            break;
        case PIPE_MSG_LOG_ENTRIES:
            ApplyLogEntries(message.Entries);
            if (host) host->OnTaskLogEvents();
            break;
        case PIPE_MSG_TASK_LOG_CHANGED:
            ReloadTaskLogEntries(message.TaskId);
            break;
        case PIPE_MSG_TASK_HISTORY_PATH:
            ApplyHistoryPath(message.TaskId, message.Text);
            break;
        default:
            break;
        }
    }
}

int CTaskManager::ServiceLinkThread(CTaskManager* manager) {
    auto lastAttempt = std::chrono::steady_clock::now();
    for (;;) {
        if (tw::TakeStopRequest()) return 0;
        const bool connected = IsConnected();
        // Without a connection in client mode the wait also times the next attempt.
        const int timeout = !manager->RunsTasksLocally() && !connected ? 1000 : -1;
        tw::WaitReadable({g_ServiceStartSemaphore.Fd(), g_ServiceStopSemaphore.Fd(),
                          connected ? g_ServiceOutSemaphore.Fd() : -1, s_linkWake.Fd()},
                         timeout);
        if (tw::TakeStopRequest()) return 0;
        const bool started = g_ServiceStartSemaphore.TakeAll() > 0;
        const bool stopped = g_ServiceStopSemaphore.TakeAll() > 0;
        if (started) manager->OnServiceStarted();
        if (stopped) manager->ResumeLocalMode();
        manager->ReadServiceMessages();
        if (!manager->RunsTasksLocally() && !IsConnected() &&
            std::chrono::steady_clock::now() - lastAttempt >= kReconnectInterval) {
            lastAttempt = std::chrono::steady_clock::now();
            manager->ConnectToService();
        }
        if (tw::SleepInterruptible(kLinkPassPauseMs) != 0 && tw::TakeStopRequest()) return 0;
    }
}
