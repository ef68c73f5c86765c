// The task manager's side of the service link: who owns the tasks, the thread that follows
// the service starting and stopping, and the mirroring of what the service reports.
#include "execution/link/ServiceLink.h"

#include <chrono>

#include "core/program/LogQueue.h"
#include "core/program/TaskTable.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/link/ServiceLinkMessages.h"
#include "execution/link/TaskHost.h"
#include "execution/schedule/TaskTimes.h"
#include "platform/LockFile.h"
#include "platform/NoDestructor.h"
#include "platform/Wait.h"
#include "stores/BackupHistory.h"
#include "stores/RunLogs.h"
#include "stores/TaskFolderNames.h"

namespace {

struct LinkObjects {
    tw::NamedSignal serviceStart;
    tw::NamedSignal serviceStop;
    tw::NamedSignal serviceIn;
    tw::NamedSignal serviceOut;
    tw::UniqueFd pipeIn;
    tw::UniqueFd pipeOut;
    std::mutex pipeWriteLock;
};

tw::NoDestructor<LinkObjects> s_link;

}  // namespace

tw::NamedSignal& g_ServiceStartSemaphore = s_link.get().serviceStart;
tw::NamedSignal& g_ServiceStopSemaphore = s_link.get().serviceStop;
tw::NamedSignal& g_ServiceInSemaphore = s_link.get().serviceIn;
tw::NamedSignal& g_ServiceOutSemaphore = s_link.get().serviceOut;
tw::UniqueFd& g_PipeIn = s_link.get().pipeIn;
tw::UniqueFd& g_PipeOut = s_link.get().pipeOut;
std::mutex& g_PipeWriteLock = s_link.get().pipeWriteLock;

namespace {

constexpr unsigned kLinkPassPauseMs = 400;
constexpr int kConnectRetryStepMs = 100;
// A lost connection is tried again this often while the service owns the tasks.
constexpr auto kReconnectInterval = std::chrono::seconds(5);

// Wakes the link thread out of its waits when it is told to stop: releasing the shared
// signals for that would leave the unused one set for the next start of the program.
tw::NoDestructor<tw::WakeEvent> s_linkWakeObject;
tw::WakeEvent& s_linkWake = s_linkWakeObject.get();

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
        // The service may have loaded the list before this program's last run reached the
        // file: a last run shown never goes back to an older one.
        TakeNewerRunFacts(item->Task, status.LastRunTime, status.LastRunFailed, status.LastRunStopped);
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

bool ServiceCommandsConnected() {
    const std::lock_guard guard(g_PipeWriteLock);
    return g_PipeIn && g_ServiceInSemaphore.IsOpen();
}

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

int ServiceLinkClient::AcquireRole(int& serviceOwns) {
    serviceOwns = 0;
    if (role_.IsLocked()) return 1;
    if (!isService_) {
        if (!g_ServiceStartSemaphore.IsOpen()) g_ServiceStartSemaphore.Create(LinkPath(kRoleServiceStart));
        if (!g_ServiceStopSemaphore.IsOpen()) g_ServiceStopSemaphore.Create(LinkPath(kRoleServiceStop));
    }
    const auto file = LinkPath(kRoleTaskManager);
    if (file.empty()) return 0;
    if (role_.TryLock(file)) return 1;
    if (!LockFile::IsHeldByAnyone(file)) return 0;
    // Another process holds the role: for this program the service, for the service this
    // program.
    serviceOwns = 1;
    return 1;
}

void ServiceLinkClient::ReleaseRole() {
    if (!role_.IsLocked()) return;
    role_.Unlock();
    // The role is free before the program is told, so that it can take it at once.
    if (isService_) ReleaseNamedSignal(LinkPath(kRoleServiceStop));
}

int ServiceLinkClient::Connect() {
    if (IsConnected()) return 1;
    {
        const std::lock_guard guard(g_PipeWriteLock);
        if (!g_ServiceInSemaphore.IsOpen() && !g_ServiceInSemaphore.Open(LinkPath(kRoleServiceIn))) return 0;
    }
    if (!g_ServiceOutSemaphore.IsOpen() && !g_ServiceOutSemaphore.Open(LinkPath(kRoleServiceOut))) return 0;
    UniqueFd out = ConnectPipeOut();
    if (!out) return 0;
    UniqueFd in = ConnectLink(LinkPath(kRolePipeIn));
    if (!in) return 0;
    // The service signals once when it has taken both connections.
    if (WaitReadable({g_ServiceOutSemaphore.Fd(), s_linkWake.Fd()}, kServiceWaitMs) != 0 ||
        !g_ServiceOutSemaphore.TryTake())
        return 0;
    g_PipeOut = std::move(out);
    const std::lock_guard guard(g_PipeWriteLock);
    g_PipeIn = std::move(in);
    return 1;
}

int ServiceLinkClient::Disconnect() {
    {
        const std::lock_guard guard(g_PipeWriteLock);
        if (g_PipeIn) {
            g_ServiceInSemaphore.Release();
            WriteAll(g_PipeIn.get(), EncodeDisconnect());
            g_PipeIn.Reset();
        }
        g_ServiceInSemaphore.Close();
    }
    g_PipeOut.Reset();
    g_ServiceOutSemaphore.Close();
    return 1;
}

bool ServiceLinkClient::Start(int serviceOwns) {
    if (s_linkWake.Fd() < 0) s_linkWake.Create();
    s_linkWake.Reset();
    if (serviceOwns) Connect();
    if (!thread_.IsStarted() || thread_.HasEnded()) {
        if (thread_.IsStarted()) thread_.Join(0);
        thread_.Start([this] { return Run(); });
    }
    return thread_.IsStarted() && !thread_.HasEnded();
}

void ServiceLinkClient::Stop() {
    if (thread_.IsStarted()) {
        thread_.Post(WM_STOP_THREAD);
        s_linkWake.Set();
        if (WaitPumping(*thread_.EndSignal(), kManagerThreadStopMs) == 0)
            thread_.Join(0);
        else
            thread_.Abandon();
    }
    Disconnect();
    g_ServiceStartSemaphore.Close();
    g_ServiceStopSemaphore.Close();
}

void ServiceLinkClient::OnServiceStarted() {
    Connect();
    if (owner_.RunsTasksLocally()) owner_.HandTasksToService();
}

void ServiceLinkClient::OnServiceLost() {
    Disconnect();
    // A service that ended without its stop signal has left the role free.
    const auto file = LinkPath(kRoleTaskManager);
    if (!file.empty() && !LockFile::IsHeldByAnyone(file)) owner_.ResumeLocalMode();
}

void ServiceLinkClient::ReadMessages() {
    while (g_PipeOut && g_ServiceOutSemaphore.TryTake()) {
        SocketByteSource source(g_PipeOut.get(), s_linkWake.Fd(), kServiceWaitMs);
        ServiceMessage message;
        const LinkRead read = ReadServiceMessage(source, message);
        if (read == LinkRead::Broken) {
            // A read cut short by a stop is no loss of the service.
            if (WaitReadable({s_linkWake.Fd()}, 0) != 0) OnServiceLost();
            return;
        }
        if (read == LinkRead::UnknownCode) continue;
        switch (message.Code) {
            case PIPE_MSG_TASK_STATUS:
                ApplyStatuses(message.Statuses);
                owner_.CallHost([](CTaskHost& host) { host.OnTaskListRefresh(); });
                break;
            case PIPE_MSG_LOG_ENTRIES:
                ApplyLogEntries(message.Entries);
                owner_.CallHost([](CTaskHost& host) { host.OnTaskLogEvents(); });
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

int ServiceLinkClient::Run() {
    auto lastAttempt = std::chrono::steady_clock::now();
    for (;;) {
        if (TakeStopRequest()) return 0;
        const bool connected = IsConnected();
        // Without a connection in client mode the wait also times the next attempt.
        const int timeout = !owner_.RunsTasksLocally() && !connected ? 1000 : -1;
        WaitReadable({g_ServiceStartSemaphore.Fd(), g_ServiceStopSemaphore.Fd(),
                      connected ? g_ServiceOutSemaphore.Fd() : -1, s_linkWake.Fd()},
                     timeout);
        if (TakeStopRequest()) return 0;
        const bool started = g_ServiceStartSemaphore.TakeAll() > 0;
        const bool stopped = g_ServiceStopSemaphore.TakeAll() > 0;
        if (started) OnServiceStarted();
        if (stopped) owner_.ResumeLocalMode();
        ReadMessages();
        if (!owner_.RunsTasksLocally() && !IsConnected() &&
            std::chrono::steady_clock::now() - lastAttempt >= kReconnectInterval) {
            lastAttempt = std::chrono::steady_clock::now();
            Connect();
        }
        if (SleepInterruptible(kLinkPassPauseMs) != 0 && TakeStopRequest()) return 0;
    }
}

}  // namespace tw
