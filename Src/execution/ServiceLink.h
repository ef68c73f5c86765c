// The client side of the link to the service program: the shared objects this program holds,
// and the forwarding of task operations while the service owns the tasks. The methods of
// CTaskManager that belong here (ConnectToService, DisconnectFromService, ServiceLinkThread,
// ResumeLocalMode, the role and the two Send operations) live in ServiceLink.cpp.
#pragma once

#include <mutex>
#include <string>

#include "core/TaskRecord.h"
#include "execution/ServiceChannels.h"
#include "platform/UniqueFd.h"

// "servicestart" and "servicestop", held by this program while its manager runs.
extern tw::NamedSignal g_ServiceStartSemaphore;
extern tw::NamedSignal g_ServiceStopSemaphore;
// "servicein" and "serviceout", the service's, held while connected.
extern tw::NamedSignal g_ServiceInSemaphore;
extern tw::NamedSignal g_ServiceOutSemaphore;
// The two sockets of the link: commands go out on g_PipeIn, messages come in on g_PipeOut.
extern tw::UniqueFd g_PipeIn;
extern tw::UniqueFd g_PipeOut;
// Serialises every write to g_PipeIn and guards g_PipeIn and g_ServiceInSemaphore.
extern std::mutex g_PipeWriteLock;

namespace tw {

// How long this program waits for the service at any one step: a service that hangs must
// not freeze start-up or the link thread.
constexpr int kServiceWaitMs = 10000;

// Writes one command to the service when connected: releases "servicein", writes the code
// and, when that went through, the arguments. Failures are not reported, as the commands'
// callers expect.
void SendServiceCommand(const std::string& bytes);
// The item's task id, read under the task-table lock.
int TaskIdOf(const CTaskListItem& item);

// The history path a service may give a task: the task's own history index, or none.
bool IsOwnHistoryPath(int taskId, const std::wstring& path);

}  // namespace tw
