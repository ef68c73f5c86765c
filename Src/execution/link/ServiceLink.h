// The client side of the link to the service program: the role of the process that runs the
// tasks, the shared objects this program holds, the thread that follows the service starting
// and stopping, the mirroring of what the service reports, and the forwarding of task
// operations while the service owns the tasks. It sees the task manager only through
// ServiceLinkOwner.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "core/records/TaskRecord.h"
#include "execution/link/ServiceChannels.h"
#include "platform/LockFile.h"
#include "platform/UniqueFd.h"
#include "platform/WorkerThread.h"

class CTaskHost;

// "servicestart" and "servicestop", held by this program while its manager runs.
// The link thread uses these objects: like every object a thread that had to be abandoned may
// still touch, they are never destroyed.
extern tw::NamedSignal& g_ServiceStartSemaphore;
extern tw::NamedSignal& g_ServiceStopSemaphore;
// "servicein" and "serviceout", the service's, held while connected.
extern tw::NamedSignal& g_ServiceInSemaphore;
extern tw::NamedSignal& g_ServiceOutSemaphore;
// The two sockets of the link: commands go out on g_PipeIn, messages come in on g_PipeOut.
extern tw::UniqueFd& g_PipeIn;
extern tw::UniqueFd& g_PipeOut;
// Serialises every write to g_PipeIn and guards g_PipeIn and g_ServiceInSemaphore.
extern std::mutex& g_PipeWriteLock;

namespace tw {

// How long this program waits for the service at any one step: a service that hangs must
// not freeze start-up or the link thread.
constexpr int kServiceWaitMs = 10000;

// What the link asks of the task manager it serves.
class ServiceLinkOwner {
public:
    virtual int RunsTasksLocally() const = 0;
    // Told when mirrored states and log entries arrived: runs `call` with the host when one
    // listens.
    virtual void CallHost(const std::function<void(CTaskHost&)>& call) = 0;
    // The service started while this process runs the tasks: stop them and the manager's own
    // threads, and mirror the service from now on.
    virtual void HandTasksToService() = 0;
    // The service stopped or was lost: take the tasks back. 1, or 0 when the service still
    // owns them; nothing when they run here already.
    virtual int ResumeLocalMode() = 0;

protected:
    ~ServiceLinkOwner() = default;
};

class ServiceLinkClient {
public:
    explicit ServiceLinkClient(ServiceLinkOwner& owner) : owner_(owner) {}
    ServiceLinkClient(const ServiceLinkClient&) = delete;
    ServiceLinkClient& operator=(const ServiceLinkClient&) = delete;

    // Tries to take the role of the process that runs the tasks. 0 when the role cannot be
    // had at all, else 1; serviceOwns tells whether another process holds it.
    int AcquireRole(int& serviceOwns);
    bool HoldsRole() const { return role_.IsLocked(); }
    // Gives the role up; the service program then signals "servicestop".
    void ReleaseRole();
    // The service program's side: it runs the tasks itself. Set before the first AcquireRole.
    void SetIsService(int isService) { isService_ = isService; }
    int IsService() const { return isService_; }

    // 1 connected, 0 not; every wait is bounded.
    int Connect();
    int Disconnect();
    // Connects when the service owns the tasks and starts the link thread; true when it runs.
    bool Start(int serviceOwns);
    // Stops the link thread, disconnects and closes the signals this program holds.
    void Stop();

private:
    int Run();
    void OnServiceStarted();
    void OnServiceLost();
    void ReadMessages();

    ServiceLinkOwner& owner_;
    std::atomic<int> isService_{0};
    LockFile role_;
    WorkerThread thread_;
};

// Writes one command to the service when connected: releases "servicein", writes the code
// and, when that went through, the arguments. Failures are not reported, as the commands'
// callers expect.
void SendServiceCommand(const std::string& bytes);
// Whether a command sent now would reach the service: a caller skips building a costly one (a
// task's whole text) when not; every task loaded at start passes here before any link exists.
bool ServiceCommandsConnected();
// The item's task id, read under the task-table lock.
int TaskIdOf(const CTaskListItem& item);

// The history path a service may give a task: the task's own history index, or none.
bool IsOwnHistoryPath(int taskId, const std::wstring& path);

}  // namespace tw
